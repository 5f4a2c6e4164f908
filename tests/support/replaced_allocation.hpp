#pragma once

// Replaces the program's global allocation functions with ones that ask
// `test_allocate`, which the including test file defines with its own rule
// for when an allocation fails (nullptr). Include it in one file of a test
// program only: a program has one set of these functions.

#include <cstddef>
#include <cstdlib>
#include <new>

void* test_allocate(std::size_t size);

namespace tv::test_support::replaced_allocation {

// Out of line, so that the compiler does not pair a `new` it inlined with free().
[[gnu::noinline]] inline void release(void* p) noexcept { std::free(p); }

}  // namespace tv::test_support::replaced_allocation

void* operator new(std::size_t size) {
    if (void* p = test_allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return test_allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return test_allocate(size); }
void operator delete(void* p) noexcept { tv::test_support::replaced_allocation::release(p); }
void operator delete[](void* p) noexcept { tv::test_support::replaced_allocation::release(p); }
void operator delete(void* p, std::size_t) noexcept { tv::test_support::replaced_allocation::release(p); }
void operator delete[](void* p, std::size_t) noexcept { tv::test_support::replaced_allocation::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { tv::test_support::replaced_allocation::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tv::test_support::replaced_allocation::release(p); }
