/*
 * Counts heap allocations per thread while a ScopedAllocationCounter is open, by replacing the
 * global operator new and delete and, in builds without AddressSanitizer, malloc and its relatives
 * too. Counting happens in exactly one layer per build, so one operator new never counts twice: in
 * a plain build the replaced malloc counts and operator new only forwards to it, while in a
 * sanitizer build operator new counts itself. Memory is always released with std::free, which
 * matches both malloc and posix_memalign.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every allocation of the test executable is counted per thread. JUCE's own
// buffers allocate with malloc rather than operator new, so in a plain build
// the C allocation functions are replaced too (forwarding to glibc's own);
// a sanitizer build keeps the sanitizer's allocator and counts operator new.
namespace
{
// Thread-local, so allocations on other threads, such as framework or audio threads, never reach a
// counter opened here.
thread_local bool countingOnThisThread = false;
thread_local std::size_t allocationsOnThisThread = 0;

void noteAllocation() noexcept
{
    // Calls made while no counter is open on this thread are ignored.
    if (countingOnThisThread)
        ++allocationsOnThisThread;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, and Clang through __has_feature below. Either
// one switches counting into operator new.
#define QB_COUNT_IN_OPERATOR_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_COUNT_IN_OPERATOR_NEW 1
#endif
#endif

#ifndef QB_COUNT_IN_OPERATOR_NEW
#define QB_COUNT_IN_OPERATOR_NEW 0

extern "C"
{
    // glibc's internal entry points let the replacements below forward without calling themselves
    // again.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    // Each call is counted before it is forwarded, including calls that go on to fail.
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // A realloc counts as one allocation whatever it does to the block.
    void* realloc (void* memory, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (memory, size);
    }

    // aligned_alloc and memalign both forward to glibc's memalign.
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // Zero on success. On failure the code is 12, which the inline comment names.
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}
#endif

namespace
{
void* allocate (std::size_t size)
{
    // In a plain build the std::malloc call below is the replaced one and counts already, so
    // counting here as well would give two counts for one new.
    if (QB_COUNT_IN_OPERATOR_NEW)
        noteAllocation();

    // A zero-byte request becomes one byte, so operator new still returns a distinct non-null
    // pointer.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (QB_COUNT_IN_OPERATOR_NEW)
        noteAllocation();

    void* memory = nullptr;

    // posix_memalign is the replaced one in a plain build, which is what counts aligned new there.
    if (posix_memalign (&memory, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) == 0)
        return memory;

    throw std::bad_alloc();
}
} // namespace

// Saving the previous flag and the current total lets counters nest. An inner counter's
// allocations also show up in the outer counter's count.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsOnThisThread)
    , wasCounting (countingOnThisThread)
{
    countingOnThisThread = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    // Restores the flag instead of clearing it, so an enclosing counter keeps counting.
    countingOnThisThread = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    // Allocations since construction, e.g. 12 then 15 gives 3.
    return allocationsOnThisThread - startCount;
}

// True only when the malloc replacements are compiled in.
bool ScopedAllocationCounter::seesMallocAllocations() noexcept
{
    return QB_COUNT_IN_OPERATOR_NEW == 0;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the std::bad_alloc thrown by allocate into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Every form ends in std::free, since all memory comes from malloc or posix_memalign. Size and
// alignment arguments are ignored.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
