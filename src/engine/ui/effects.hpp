#pragma once
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/named_enum.hpp"

namespace eng {

enum class ParticleKind { rain, leaves, sparkle };
ENG_NAMED_ENUM(ParticleKind, "rain", "leaves", "sparkle")

// A particle effect over its object's rectangle. It plays while shown (from when it is shown,
// with playOnAwake) until stopped; the renderer draws `kind` at `emissionRate` particles per
// second from `elapsed()` and `seed`, so the same frame looks the same every run.
struct ParticleEffect : Component {
    ParticleKind kind = ParticleKind::rain;
    float emissionRate = 40;
    Color color{1, 1, 1, 1};
    bool playOnAwake = true;
    int seed = 1;

    void Play();
    void Stop();
    bool isPlaying();
    double elapsed() const { return elapsed_; }  // game seconds since Play

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void describe(Describe<ParticleEffect>& d) {
        d.field("kind", &ParticleEffect::kind);
        d.field("emissionRate", &ParticleEffect::emissionRate);
        d.field("color", &ParticleEffect::color);
        d.field("playOnAwake", &ParticleEffect::playOnAwake);
        d.field("seed", &ParticleEffect::seed);
        d.method("Play", &ParticleEffect::Play);
        d.method("Stop", &ParticleEffect::Stop);
        d.method("isPlaying", &ParticleEffect::isPlaying);
    }

private:
    bool playing_ = false;
    double elapsed_ = 0;
};

// The camera's gray look over the camera canvases while enabled: each pixel becomes the gray
// of its luminance plus rampOffset (0 plain gray, 1 washed out to white), clamped to 1.
struct GrayscaleEffect : Component {
    float rampOffset = 0;

    static void describe(Describe<GrayscaleEffect>& d) { d.field("rampOffset", &GrayscaleEffect::rampOffset); }
};

}  // namespace eng
