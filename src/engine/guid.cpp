#include "engine/guid.hpp"

#include <cstdint>
#include <random>

#include <fmt/format.h>

namespace eng {

namespace {

// Every id comes straight from the system's entropy source rather than from a generator
// seeded once: an id may stand for a device or an account, so earlier ids must not tell
// later ones. One source per thread keeps the calls free of locks.
std::uint64_t random64() {
    thread_local std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) | rd();
}

}  // namespace

std::string GenerateUniqueId() {
    std::uint64_t hi = random64();
    std::uint64_t lo = random64();
    hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;                           // version 4
    lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // variant 10xx
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF,
                       hi & 0xFFFF, lo >> 48, lo & 0xFFFFFFFFFFFFULL);
}

}  // namespace eng
