#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

namespace eng {

// The game's random numbers: a seeded std::mt19937_64 whose draws are the same on every
// platform (no standard distributions, whose output differs between libraries), plus a
// queue of scripted draws for tests and the automation interface.
//
// Each draw takes the next scripted value if there is one, else a seeded one. A scripted
// value outside the asked range, or not a whole number for an integer draw, is logged as
// an error naming the value and the range, and that draw falls back to a seeded one.
class Random {
public:
    // The seed of a Random made without one, and of the process-wide fallback.
    static constexpr std::uint64_t kDefaultSeed = 0x5eedf11b57eadULL;

    explicit Random(std::uint64_t seed = kDefaultSeed);

    // Restarts the seeded sequence; scripted draws still pending are kept.
    void seed(std::uint64_t seed);

    // A whole number in [lo, hiExclusive); lo when hiExclusive <= lo.
    int range(int lo, int hiExclusive);
    // A number in [lo, hiInclusive], both bounds reachable; bounds in either order.
    float range(float lo, float hiInclusive);

    // The next draws return these values in order, after any still pending.
    void script(std::vector<double> draws);
    std::size_t pendingScripted() const;
    void clearScripted();

    // A seed from the system's entropy source, for runs that should differ.
    static std::uint64_t entropySeed();

    // The instance behind the static forwards; nullptr goes back to the process-wide one.
    static void setCurrent(Random* r);
    static Random& current();
    static int Range(int lo, int hiExclusive) { return current().range(lo, hiExclusive); }
    static float Range(float lo, float hiInclusive) { return current().range(lo, hiInclusive); }

private:
    bool takeScripted(double& out);
    std::uint64_t below(std::uint64_t n);  // uniform in [0, n), n > 0

    mutable std::mutex mutex_;
    std::mt19937_64 gen_;
    std::deque<double> scripted_;
};

}  // namespace eng
