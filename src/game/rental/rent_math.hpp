#pragma once
// The rental clock's arithmetic keeps the 32-bit products and sums its saved leases were made
// with: a result past the int32 range wraps around, it never traps.
#include <cstdint>

namespace game::rent {

inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

inline int32_t mul32(int64_t a, int64_t b) {
    return wrap32(static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)));
}

// a + n × b in 32 bits, for any count n.
inline int32_t addTimes32(int32_t a, int64_t n, int32_t b) {
    return wrap32(static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(n) * static_cast<uint64_t>(b)));
}

}  // namespace game::rent
