#pragma once
// Counts every global heap allocation the process makes (operator new is replaced in main.cpp).
#include <cstdint>

namespace bench {
std::uint64_t heap_allocations();
}
