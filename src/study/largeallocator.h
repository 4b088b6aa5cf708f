#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// An allocator for lists of many megabytes that are filled at once (a large set's cards read
// into memory): their memory is asked for in large pages where the system has them, so that
// filling 20 MB takes ten page faults rather than five thousand. Small lists are left to the
// usual heap.
template <typename T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
#ifdef Q_OS_LINUX
        if (n * sizeof(T) >= LargePage) {
            void *p = mmap(nullptr, mapped(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            madvise(p, mapped(n), MADV_HUGEPAGE); // a hint: without large pages it stays as it is
            return static_cast<T *>(p);
        }
#endif
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
#ifdef Q_OS_LINUX
        if (n * sizeof(T) >= LargePage) {
            munmap(p, mapped(n));
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }

    template <typename U> bool operator==(const LargeAllocator<U> &) const noexcept
    {
        return true;
    }

private:
    static constexpr std::size_t LargePage = std::size_t(2) << 20;
    // Whole large pages: the system places only such mappings on a large page's boundary.
    static std::size_t mapped(std::size_t n)
    {
        return (n * sizeof(T) + LargePage - 1) / LargePage * LargePage;
    }
};
