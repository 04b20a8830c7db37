/*
 * Keeps the play state and age of a particle effect, counted in scaled game time.
 */
#include "engine/ui/effects.hpp"

#include "engine/object.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(ParticleEffect);
ENG_COMPONENT(GrayscaleEffect);

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
}

void ParticleEffect::Stop() { playing_ = false; }

bool ParticleEffect::isPlaying() { return playing_ && isActiveAndEnabled(); }

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

// Hiding ends the play; showing it again restarts from 0, and only with playOnAwake set.
void ParticleEffect::OnDisable() { playing_ = false; }

void ParticleEffect::Update() {
    if (playing_) elapsed_ += world().clock().deltaTime;
}

}  // namespace eng
