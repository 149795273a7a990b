#pragma once
// Counts heap allocations made through operator new in this benchmark binary,
// so a suite can report how many a steady-state frame makes. Include from
// exactly one .cpp of the binary: it replaces the global operator new/delete.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace plexo::bench {
inline std::atomic<uint64_t> g_heapAllocs{0};
inline uint64_t HeapAllocs() { return g_heapAllocs.load(std::memory_order_relaxed); }
}  // namespace plexo::bench

void* operator new(std::size_t size) {
    plexo::bench::g_heapAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    plexo::bench::g_heapAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
