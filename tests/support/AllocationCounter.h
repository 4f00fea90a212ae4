#pragma once

#include <cstddef>

// Counts the heap allocations made by the calling thread while a scope is
// open, through the test executable's replacements of operator new and, in
// builds without a sanitizer, of malloc and its relatives.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    std::size_t getCount() const noexcept;

    // False in sanitizer builds, whose allocator must stay the sanitizer's.
    static bool seesMallocAllocations() noexcept;

private:
    std::size_t startCount;
    bool wasCounting;
};
