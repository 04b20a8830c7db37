/*
 * Composes the game's sounds in code, each function filling a Track with notes, bells and filtered
 * noise at fixed times in seconds. Every clip passes through finish(), which sets its loudness
 * and, for one-shots, smooths the ends. allClips() pairs the functions with their output names,
 * and nothing is synthesised until a caller invokes make. Clips that need randomness seed their
 * own local Noise, so no random state is shared and they can be rendered in parallel.
 */
#include "clips.hpp"

#include <cmath>

namespace snd {
namespace {

// Equal temperament around note 69 at 440 Hz: twelve steps double the frequency, so 81 gives 880
// and 60 gives about 261.6.
double hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// With a sustain of 0 the tone dies away by itself 0.184 s after it starts, even if the note is
// held longer.
constexpr Envelope kPluck{0.004, 0.18, 0.0, 0.05};
constexpr Envelope kSoft{0.01, 0.12, 0.6, 0.12};

// Loops skip the fades, because going down to silence at both ends would leave an audible gap at
// each repeat. Peak is the loudest sample of the finished clip, so the amplitudes used while
// composing matter only relative to each other.
Track finish(Track t, double peak = 0.8) {
    t.normalize(peak);
    if (!t.loop()) t.declick();
    return t;
}

// ---- one-shot effects -----------------------------------------------------------------------

Track press() {
    Track t(0.09, false);
    // The pitch falls from 1250 to 900 Hz; release() mirrors it with a rise from 850 to 1150.
    t.note(0, 0.04, 1250, 0.6, Wave::Sine, {0.002, 0.03, 0.2, 0.03}, 900);
    return finish(t, 0.6);
}

Track release() {
    Track t(0.09, false);
    t.note(0, 0.04, 850, 0.6, Wave::Sine, {0.002, 0.03, 0.2, 0.03}, 1150);
    return finish(t, 0.55);
}

Track acceptedOffer() {
    Track t(1.5, false);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        t.bell(i * 0.09, hz(notes[i]), 0.5, 0.35);
        t.note(i * 0.09, 0.08, hz(notes[i]), 0.18, Wave::Triangle, kPluck);
    }
    // The four arpeggio notes return together as a chord. It starts at 0.38 s, after the last
    // single note at 0.27, and ends at 0.38 + 0.6 + 0.45 = 1.43 s, inside the 1.5 s track.
    for (int n : {72, 76, 79, 84}) t.note(0.38, 0.6, hz(n), 0.14, Wave::Triangle, {0.02, 0.2, 0.6, 0.45});
    t.bell(0.38, hz(96), 0.2, 0.4);
    return finish(t);
}

Track moneyCollect() {
    Track t(1.0, false);
    Noise rng(11);
    for (double at : {0.0, 0.07}) {
        t.noise(at, 0.01, 0.5, 2000, 9000, {0.001, 0.01, 0.0, 0.01}, rng);
        t.bell(at, 2637, 0.35, 0.12);
    }
    t.bell(0.16, hz(84), 0.5, 0.3);
    t.bell(0.16, hz(88), 0.4, 0.3);
    t.bell(0.26, hz(91), 0.35, 0.35);
    return finish(t);
}

Track earnedGems() {
    Track t(1.1, false);
    const int scale[] = {76, 79, 81, 84, 86, 88, 91, 93};
    for (int i = 0; i < 8; ++i) {
        t.note(i * 0.045, 0.05, hz(scale[i]), 0.3, Wave::Sine, {0.002, 0.15, 0.0, 0.1});
        t.bell(i * 0.045, hz(scale[i] + 12), 0.12, 0.15);
    }
    Noise rng(23);
    // uniform stays below its upper bound here, so the cast yields 0 to 6 and the sparkles use
    // notes 96 to 102.
    for (int i = 0; i < 12; ++i) t.bell(0.35 + rng.uniform(0, 0.4), hz(96 + static_cast<int>(rng.uniform(0, 7))), 0.08, 0.12);
    return finish(t, 0.75);
}

Track errorPopup() {
    Track t(0.55, false);
    const Envelope e{0.01, 0.05, 0.7, 0.08};
    t.note(0.0, 0.14, hz(64), 0.5, Wave::Triangle, e);
    t.note(0.0, 0.14, hz(64), 0.12, Wave::Square, e, 0, 1800);
    t.note(0.18, 0.22, hz(60), 0.5, Wave::Triangle, e, hz(58));
    t.note(0.18, 0.22, hz(60), 0.12, Wave::Square, e, hz(58), 1500);
    return finish(t, 0.7);
}

Track purchaseNewHouse() {
    Track t(1.8, false);
    const Envelope brass{0.02, 0.1, 0.8, 0.12};
    const double beat = 0.13;
    const int lead[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i) t.note(i * beat, beat * 0.8, hz(lead[i]), 0.3, Wave::Saw, brass, 0, 2600);
    // The closing chord enters on the beat after the three lead notes, at 0.39 s, and with its
    // release ends at 1.69 s of 1.8.
    for (int n : {60, 64, 67, 72, 79}) t.note(3 * beat, 0.8, hz(n), 0.16, Wave::Saw, {0.03, 0.2, 0.7, 0.5}, 0, 2200, 0.004);
    t.bell(3 * beat, hz(84), 0.3, 0.4);
    t.bell(3 * beat + 0.12, hz(91), 0.2, 0.4);
    Noise rng(5);
    t.noise(3 * beat, 0.02, 0.25, 3000, 12000, {0.001, 0.3, 0.0, 0.3}, rng);
    return finish(t);
}

Track taskCompleted() {
    Track t(0.9, false);
    t.bell(0.0, hz(79), 0.5, 0.25);
    t.note(0.0, 0.1, hz(79), 0.2, Wave::Triangle, kPluck);
    t.bell(0.14, hz(84), 0.6, 0.35);
    t.note(0.14, 0.25, hz(84), 0.2, Wave::Triangle, {0.005, 0.2, 0.3, 0.2});
    return finish(t);
}

// ---- loops -------------------------------------------------------------------------------------

// Eight bars of a bright pop progression; every tail wraps into the start.
Track music() {
    // At 96 bpm a beat lasts 0.625 s and a bar 2.5 s, so the eight bars make a 20 s loop.
    const double bpm = 96, beat = 60.0 / bpm, bar = beat * 4;
    Track t(bar * 8, true);
    const int roots[] = {48, 45, 41, 43, 48, 45, 41, 43};   // C Am F G
    const int chords[][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                             {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // One entry per eighth note, 32 in all, which fills the last four bars; -1 is a rest.
    const int melody[] = {76, 74, 72, 74, 76, 76, 76, -1, 74, 74, 74, -1, 76, 79, 79, -1,
                          76, 74, 72, 74, 76, 76, 76, 76, 74, 74, 76, 74, 72, -1, -1, -1};
    Noise rng(42);
    for (int b = 0; b < 8; ++b) {
        const double at = b * bar;
        t.note(at, bar * 0.95, hz(roots[b]), 0.22, Wave::Sine, {0.01, 0.3, 0.8, 0.2});
        t.note(at + beat * 2, beat * 1.8, hz(roots[b] + 12), 0.08, Wave::Triangle, {0.01, 0.2, 0.5, 0.2});
        for (int n : chords[b]) t.note(at, bar * 0.98, hz(n), 0.05, Wave::Triangle, {0.3, 0.4, 0.8, 0.6}, 0, 0, 0.003);
        for (int e = 0; e < 8; ++e) {
            // Cycles through the three chord notes and moves up an octave for the second half of
            // the bar: the first bar plays 60, 64, 67, 60, 76, 79, 72, 76.
            const int n = chords[b][e % 3] + (e >= 4 ? 12 : 0);
            t.note(at + e * beat / 2, beat * 0.3, hz(n), 0.07, Wave::Triangle, kPluck);
            if (e % 2 == 1) t.noise(at + e * beat / 2, 0.015, 0.05, 6000, 16000, {0.001, 0.03, 0.0, 0.03}, rng);
        }
        t.noise(at, 0.02, 0.12, 40, 300, {0.001, 0.1, 0.0, 0.1}, rng);
        t.noise(at + beat * 2, 0.02, 0.08, 200, 2500, {0.001, 0.08, 0.0, 0.08}, rng);
    }
    for (int i = 0; i < 32; ++i) {
        if (melody[i] < 0) continue;
        t.note(4 * bar + i * beat / 2, beat * 0.42, hz(melody[i]), 0.1, Wave::Sine, {0.01, 0.15, 0.5, 0.12});
        t.bell(4 * bar + i * beat / 2, hz(melody[i]), 0.05, 0.2);
    }
    return finish(t, 0.7);
}

Track construction() {
    const double length = 4.0;
    Track t(length, true);
    Noise rng(7);
    const double knocks[] = {0.0, 0.42, 0.84, 1.9, 2.25, 2.6};
    for (double at : knocks) {
        t.note(at, 0.02, 140, 0.6, Wave::Sine, {0.001, 0.08, 0.0, 0.05}, 70);
        t.noise(at, 0.01, 0.45, 300, 3500, {0.001, 0.04, 0.0, 0.03}, rng);
        t.bell(at, 2300 + rng.uniform(-150, 150), 0.06, 0.05);
    }
    // A hand saw: bursts of bright noise swelling back and forth.
    for (int s = 0; s < 6; ++s) t.noise(3.0 + s * 0.16, 0.1, 0.22, 1200, 6000, {0.04, 0.04, 0.8, 0.04}, rng);
    return finish(t, 0.5);
}

// A continuous noise bed that repeats seamlessly: the tail is cross-faded into the head.
Track bed(double length, std::uint64_t seed, double lowHz, double highHz, double swayHz) {
    Track t(length, true);
    const std::size_t n = t.size(), fade = kSampleRate / 2;
    // Half a second more than the loop needs; the surplus is the material that gets faded into the
    // head.
    std::vector<double> raw(n + fade);
    Noise rng(seed);
    OnePole lp, hp, lp2;
    lp.lowpass(highHz);
    lp2.lowpass(highHz);
    hp.lowpass(lowHz);
    // Two low-passes in a row cut the highs more steeply than one. The filters keep state, so the
    // samples must be produced in order.
    for (double& v : raw) v = hp.high(lp2.low(lp.low(rng.next())));
    auto& s = t.samples();
    for (std::size_t i = 0; i < n; ++i) {
        double v = raw[i];
        if (i < fade) {
            const double w = static_cast<double>(i) / fade;
            // At i = 0 the output is raw[n], the natural successor of raw[n - 1] at the loop's
            // end, so the seam has no jump. The square roots keep the power even, as the squared
            // weights add up to 1: halfway both are about 0.707.
            v = raw[i] * std::sqrt(w) + raw[n + i] * std::sqrt(1 - w);
        }
        // The sway divides the loop length exactly, so it also lines up at the seam.
        const double sway = 0.75 + 0.25 * std::sin(2 * M_PI * swayHz * static_cast<double>(i) / kSampleRate);
        // The sway moves between 0.5 and 1. A new length or sway rate must still multiply to a
        // whole number, as 6 s at 1/3 Hz gives 2 cycles.
        s[i] = static_cast<float>(v * sway);
    }
    return t;
}

Track rain() {
    Track t = bed(6.0, 99, 400, 5000, 1.0 / 3.0);
    // Levels the bed before the drops are added, so that their amplitude of 0.05 stands in a known
    // proportion to it.
    t.normalize(0.35);
    Noise rng(100);
    for (int i = 0; i < 140; ++i) t.note(rng.uniform(0, 6), 0.004, rng.uniform(2500, 6000), 0.05, Wave::Sine, {0.001, 0.015, 0.0, 0.01});
    return finish(t, 0.45);
}

Track ambience() {
    Track t = bed(8.0, 314, 60, 500, 1.0 / 4.0);
    t.normalize(0.2);
    Noise rng(271);
    const double chirps[] = {0.6, 0.8, 2.9, 3.05, 3.2, 5.4, 6.7, 6.85};
    for (double at : chirps) {
        const double f = rng.uniform(2600, 3800);
        t.note(at, 0.07, f, 0.12, Wave::Sine, {0.005, 0.03, 0.6, 0.03}, f * rng.uniform(1.15, 1.35), 0, 0.01);
    }
    return finish(t, 0.4);
}

}  // namespace

const std::vector<Clip>& allClips() {
    // The loop flag here goes into the manifest, while wrapping follows the flag each function
    // gives its Track, so the two must agree. The list is built once, on the first call, and its
    // order is also the manifest's order.
    static const std::vector<Clip> clips = {
        {"AcceptedOffer", false, acceptedOffer},
        {"MoneyCollect", false, moneyCollect},
        {"earnedGems", false, earnedGems},
        {"errorPopup", false, errorPopup},
        {"purchaseNewHouse", false, purchaseNewHouse},
        {"taskCompleted", false, taskCompleted},
        {"pressSound", false, press},
        {"releaseSound", false, release},
        {"music", true, music},
        {"construction", true, construction},
        {"rain", true, rain},
        {"ambience", true, ambience},
    };
    return clips;
}

}  // namespace snd
