#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>

#include "engine/input.hpp"
#include "platform/sdl/letterbox.hpp"

namespace plat::sdl {

// Turns SDL's mouse and touch events into the engine's pointer events in layout units.
// The mouse is finger 0 while a button is held; each touching finger gets the lowest free
// number, kept until it lifts, so two-finger gestures see two stable ids.
class InputTranslator {
public:
    // `pointsToPixels`: drawable pixels per window point (above 1 on HiDPI screens).
    std::optional<eng::PointerEvent> translate(const SDL_Event& e, const Letterbox& box, float pointsToPixels);
    // Every pointer that is down goes up (focus lost, window hidden), so no touch sticks.
    std::vector<eng::PointerEvent> releaseAll();
    int pointersDown() const { return static_cast<int>(fingers_.size()) + (mouseDown_ ? 1 : 0); }

private:
    int assign(SDL_FingerID id);
    bool mouseDown_ = false;
    eng::Vec2 mouseLast_{};
    std::map<std::int64_t, std::pair<int, eng::Vec2>> fingers_;  // SDL finger -> our id, last position
};

}  // namespace plat::sdl
