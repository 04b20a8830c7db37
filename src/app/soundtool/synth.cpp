/*
 * Renders tones, bells and noise sample by sample and mixes them into a Track's buffer. Each
 * generator turns seconds into sample indexes and passes its values to add(), which alone decides
 * whether a position outside the track wraps or is dropped. Sounds simply sum, so the buffer can
 * exceed 1 until normalize() scales it; declick() works on the result.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace snd {

double Noise::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift keeps 53 bits, as many as a double holds exactly. Dividing by 2^52 gives 0 up to
    // just under 2, and subtracting 1 centres the range.
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
}

void OnePole::setup(double hz) { a_ = 1.0 - std::exp(-2.0 * M_PI * hz / kSampleRate); }

Track::Track(double seconds, bool loop)
    : samples_(static_cast<std::size_t>(std::llround(seconds * kSampleRate)), 0.0f), loop_(loop) {}

void Track::add(std::int64_t i, double v) {
    const auto n = static_cast<std::int64_t>(samples_.size());
    if (n == 0) return;
    // The remainder of a negative number is negative in C++, hence the added n: with n = 100, -5
    // becomes 95 and 230 becomes 30.
    if (loop_) i = ((i % n) + n) % n;
    else if (i < 0 || i >= n) return;
    samples_[static_cast<std::size_t>(i)] += static_cast<float>(v);
}

namespace {

// The release scales whatever level the note has reached, even in mid-decay, so there is no jump
// at its end. With sustain 0.7, release 0.08 and length 0.14, t = 0.18 gives 0.7 * 0.5 = 0.35.
double envelopeAt(const Envelope& e, double t, double length) {
    double level;
    if (t < e.attack) level = t / e.attack;
    else if (t < e.attack + e.decay) level = 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
    else level = e.sustain;
    if (t > length) level *= std::max(0.0, 1.0 - (t - length) / e.release);
    return level;
}

double waveAt(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * M_PI * p);
        case Wave::Triangle: return 4 * std::abs(p - 0.5) - 1;
        case Wave::Square: return p < 0.5 ? 1 : -1;
        case Wave::Saw: return 2 * p - 1;
    }
    return 0;
}

}  // namespace

void Track::note(double start, double length, double freq, double amp, Wave wave, Envelope env,
                 double glideTo, double cutoff, double vibrato) {
    const double total = length + env.release;
    const auto n = static_cast<std::int64_t>(total * kSampleRate);
    const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
    OnePole filter;
    if (cutoff > 0) filter.lowpass(cutoff);
    double phase = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double f = glideTo > 0 ? freq + (glideTo - freq) * std::min(1.0, t / length) : freq;
        if (vibrato > 0) f *= 1.0 + vibrato * std::sin(2 * M_PI * 5.5 * t);
        // Summing the phase step by step keeps the wave continuous while glide or vibrato changes
        // the frequency.
        phase += f / kSampleRate;
        double v = waveAt(wave, phase);
        if (cutoff > 0) v = filter.low(v);
        add(first + i, v * amp * envelopeAt(env, t, length));
    }
}

void Track::bell(double start, double freq, double amp, double decay) {
    static const double ratios[] = {1.0, 2.0, 2.76, 5.4};
    static const double levels[] = {1.0, 0.45, 0.25, 0.1};
    // Six decay times bring the slowest partial down to e^-6, about 0.0025, so the cut at the end
    // is hardly audible.
    const auto n = static_cast<std::int64_t>(decay * 6 * kSampleRate);
    const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        // Higher partials fade faster: the fourth at four times the rate of the first.
        for (int k = 0; k < 4; ++k) v += levels[k] * std::sin(2 * M_PI * freq * ratios[k] * t) * std::exp(-t * (k + 1) / decay);
        const double attack = std::min(1.0, t / 0.002);
        add(first + i, v * amp * attack * 0.6);
    }
}

void Track::noise(double start, double length, double amp, double lowHz, double highHz, Envelope env, Noise& rng) {
    const double total = length + env.release;
    const auto n = static_cast<std::int64_t>(total * kSampleRate);
    const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
    OnePole lp, hp;
    lp.lowpass(highHz);
    hp.lowpass(lowHz);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double v = hp.high(lp.low(rng.next()));
        add(first + i, v * amp * envelopeAt(env, t, length));
    }
}

void Track::normalize(double peak) {
    float top = 0;
    for (float s : samples_) top = std::max(top, std::abs(s));
    // A silent track stays as it is, which avoids a division by zero.
    if (top <= 0) return;
    const auto k = static_cast<float>(peak / top);
    for (float& s : samples_) s *= k;
}

void Track::declick() {
    // 44100 / 200 is 220 samples, about 5 ms; half the track is the limit, so the two fades cannot
    // overlap.
    const std::size_t fade = std::min<std::size_t>(samples_.size() / 2, kSampleRate / 200);
    for (std::size_t i = 0; i < fade; ++i) {
        const auto k = static_cast<float>(i) / static_cast<float>(fade);
        samples_[i] *= k;
        samples_[samples_.size() - 1 - i] *= k;
    }
}

}  // namespace snd
