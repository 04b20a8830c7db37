#pragma once
// A tiny synthesiser: tones with envelopes, bells, filtered noise, mixed into a mono track.
// Loop tracks wrap every sound that runs past the end back to the start, so they repeat
// without a seam.

#include <cstdint>
#include <vector>

namespace snd {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw };

struct Envelope {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;  // seconds, level, seconds
};

class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double next();  // uniform in [-1, 1]
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() * 0.5 + 0.5); }

private:
    std::uint64_t state_;
};

class Track {
public:
    Track(double seconds, bool loop);
    std::size_t size() const { return samples_.size(); }
    bool loop() const { return loop_; }
    double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
    const std::vector<float>& samples() const { return samples_; }
    std::vector<float>& samples() { return samples_; }

    // Adds v at sample i (wrapped for loops, dropped past the end otherwise).
    void add(std::int64_t i, double v);

    // A pitched note. glideTo > 0 slides the pitch there over the note; cutoff > 0 softens it
    // with a low-pass filter.
    void note(double start, double length, double freq, double amp, Wave wave, Envelope env,
              double glideTo = 0, double cutoff = 0, double vibrato = 0);
    // An inharmonic bell or coin: decaying partials.
    void bell(double start, double freq, double amp, double decay);
    // Band-limited noise with an envelope.
    void noise(double start, double length, double amp, double lowHz, double highHz, Envelope env, Noise& rng);
    // Scales the track so its loudest sample is peak.
    void normalize(double peak);
    // Short fades at both ends so one-shot clips start and stop without a click.
    void declick();

private:
    std::vector<float> samples_;
    bool loop_;
};

// One-pole filters for building continuous beds (rain, wind).
class OnePole {
public:
    void lowpass(double hz) { setup(hz); }
    double low(double x) { return y_ += a_ * (x - y_); }
    double high(double x) { return x - low(x); }

private:
    void setup(double hz);
    double a_ = 1, y_ = 0;
};

}  // namespace snd
