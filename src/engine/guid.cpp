#include "engine/guid.hpp"

#include <array>
#include <cstdint>
#include <random>

#include <fmt/format.h>

namespace eng {

namespace {

// One generator per thread, fully seeded from the system's entropy source, so ids drawn on
// different threads or in different runs never follow the same sequence.
std::mt19937_64& generator() {
    thread_local std::mt19937_64 gen = [] {
        std::random_device rd;
        std::array<std::uint32_t, 16> seed{};
        for (auto& s : seed) s = rd();
        std::seed_seq seq(seed.begin(), seed.end());
        return std::mt19937_64(seq);
    }();
    return gen;
}

}  // namespace

std::string GenerateUniqueId() {
    auto& gen = generator();
    std::uint64_t hi = gen();
    std::uint64_t lo = gen();
    hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;                       // version 4
    lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // variant 10xx
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF,
                       hi & 0xFFFF, lo >> 48, lo & 0xFFFFFFFFFFFFULL);
}

}  // namespace eng
