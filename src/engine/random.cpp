/*
 * Turns 64-bit Mersenne Twister output into bounded integer and float draws, with a queue of
 * scripted values that goes first. Both range overloads lock the instance, try the queue, and fall
 * through to below() when it is empty or its value does not fit. below() and takeScripted() take
 * no lock themselves, so their caller must hold mutex_. The instance in use is found through one
 * atomic pointer.
 */
#include "engine/random.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "engine/log.hpp"

namespace eng {

namespace {

std::atomic<Random*> g_current{nullptr};

// Float draws pick one of 2^24 + 1 evenly spaced points from lo to hi, so both ends are
// reachable and each step is finer than a float's precision near 1.
constexpr std::uint64_t kFloatSteps = std::uint64_t{1} << 24;

}  // namespace

Random::Random(std::uint64_t seed) : gen_(seed) {}

void Random::seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    gen_.seed(seed);
}

std::uint64_t Random::below(std::uint64_t n) {
    // Rejecting the low 2^64 mod n values leaves a range that n divides evenly.
    const std::uint64_t threshold = (0 - n) % n;
    // Unsigned wrap makes 0 - n equal 2^64 - n, which has the same remainder as 2^64. For n = 10
    // the threshold is 6, so a draw of 0 to 5 is repeated; for a power of two it is 0 and nothing
    // is repeated.
    for (;;) {
        const std::uint64_t x = gen_();
        if (x >= threshold) return x % n;
    }
}

// The value leaves the queue even if the caller then rejects it, so a bad one spoils a single
// draw.
bool Random::takeScripted(double& out) {
    if (scripted_.empty()) return false;
    out = scripted_.front();
    scripted_.pop_front();
    return true;
}

int Random::range(int lo, int hiExclusive) {
    std::lock_guard lock(mutex_);
    double v = 0;
    if (takeScripted(v)) {
        const bool whole = std::isfinite(v) && v == std::floor(v);
        const bool inside = hiExclusive <= lo ? v == lo : v >= lo && v < hiExclusive;
        if (whole && inside) return static_cast<int>(v);
        Log::error(whole ? fmt::format("Random: scripted draw {} is outside the integer range [{}, {})",
                                       v, lo, hiExclusive)
                         : fmt::format("Random: scripted draw {} is not a whole number for the integer "
                                       "range [{}, {})", v, lo, hiExclusive));
    }
    // An empty range returns before below(), so it does not advance the seeded sequence.
    if (hiExclusive <= lo) return lo;
    // Subtracting in 64 bits keeps the full int range from overflowing: its span is 4294967295.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hiExclusive) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(below(span)));
}

float Random::range(float lo, float hiInclusive) {
    std::lock_guard lock(mutex_);
    const float a = std::min(lo, hiInclusive);
    const float b = std::max(lo, hiInclusive);
    double v = 0;
    if (takeScripted(v)) {
        if (v >= a && v <= b) return std::clamp(static_cast<float>(v), a, b);
        Log::error(fmt::format("Random: scripted draw {} is outside the float range [{}, {}]", v, lo,
                               hiInclusive));
    }
    const double u = static_cast<double>(below(kFloatSteps + 1)) / static_cast<double>(kFloatSteps);
    const double x = static_cast<double>(lo) + (static_cast<double>(hiInclusive) - lo) * u;
    // Rounding to float may step past a bound. The clamp uses a and b because lo may be the
    // larger.
    return std::clamp(static_cast<float>(x), a, b);
}

void Random::script(std::vector<double> draws) {
    std::lock_guard lock(mutex_);
    scripted_.insert(scripted_.end(), draws.begin(), draws.end());
}

std::size_t Random::pendingScripted() const {
    std::lock_guard lock(mutex_);
    return scripted_.size();
}

void Random::clearScripted() {
    std::lock_guard lock(mutex_);
    scripted_.clear();
}

std::uint64_t Random::entropySeed() {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// Only the pointer is kept, so r must stay alive until another is set.
void Random::setCurrent(Random* r) { g_current.store(r); }

Random& Random::current() {
    static Random fallback;
    Random* r = g_current.load();
    return r ? *r : fallback;
}

}  // namespace eng
