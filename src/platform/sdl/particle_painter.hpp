#pragma once
#include <SDL.h>

#include "engine/ui/effects.hpp"
#include "platform/sdl/painter.hpp"

namespace plat::sdl {

// Draws a particle effect's current frame over its rectangle (drawable pixels). Every
// particle is a pure function of the effect's seed, its number and the elapsed time, so a
// frame looks the same however often it is drawn.
void drawParticles(Painter& p, const eng::ParticleEffect& fx, const SDL_FRect& area, float pixelsPerUnit, float alpha);

}  // namespace plat::sdl
