#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations made by the calling thread while a scope is
// open, through the test executable's replacement of the global operator new.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;
};
