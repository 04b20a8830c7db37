/*
 * Turns SDL mouse and finger events into pointer events in layout coordinates. The mouse counts
 * only while its left button is held and is then pointer 0; fingers take the lowest free number.
 * fingers_ and mouseDown_ together decide which numbers are taken, and last positions are kept for
 * releaseAll.
 */
#include "platform/sdl/input_translator.hpp"

#include <set>
#include <vector>

namespace plat::sdl {

// With fingers on 0 and 1, lifting the first frees 0, and the next finger gets 0 while the other
// keeps 1.
int InputTranslator::assign(SDL_FingerID id) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second.first;
    std::set<int> used;
    for (auto& [k, v] : fingers_) used.insert(v.first);
    if (mouseDown_) used.insert(0);
    int n = 0;
    while (used.count(n)) ++n;
    return n;
}

// k scales mouse positions only; finger positions are scaled by the box's pixel size.
std::optional<eng::PointerEvent> InputTranslator::translate(const SDL_Event& e, const Letterbox& box, float k) {
    using PE = eng::PointerEvent;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as finger events; their mouse echoes are skipped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            eng::Vec2 p = box.toLayout(e.button.x * k, e.button.y * k);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (mouseDown_) return std::nullopt;
                for (auto& [f, v] : fingers_)
                    if (v.first == 0) return std::nullopt;  // a finger already is pointer 0
                mouseDown_ = true;
                mouseLast_ = p;
                return PE{PE::Down, 0, p};
            }
            // A press ignored because a finger held pointer 0 has its release dropped too, so each
            // Up follows a Down.
            if (!mouseDown_) return std::nullopt;
            mouseDown_ = false;
            return PE{PE::Up, 0, p};
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return std::nullopt;
            mouseLast_ = box.toLayout(e.motion.x * k, e.motion.y * k);
            return PE{PE::Move, 0, mouseLast_};
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Skips touches that SDL makes out of mouse input, which would report the press twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
            // Finger positions are fractions of the window.
            eng::Vec2 p = box.toLayout(e.tfinger.x * box.pixelWidth, e.tfinger.y * box.pixelHeight);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) return std::nullopt;
                int id = assign(e.tfinger.fingerId);
                fingers_[e.tfinger.fingerId] = {id, p};
                return PE{PE::Down, id, p};
            }
            // The finger is unknown when its Down was not taken or releaseAll has already ended
            // it.
            if (it == fingers_.end()) return std::nullopt;
            int id = it->second.first;
            if (e.type == SDL_FINGERUP) {
                fingers_.erase(it);
                return PE{PE::Up, id, p};
            }
            it->second.second = p;
            return PE{PE::Move, id, p};
        }
        default: return std::nullopt;
    }
}

// Ends each held pointer at its last known position and forgets it, so the real release arriving
// later yields no second Up.
std::vector<eng::PointerEvent> InputTranslator::releaseAll() {
    std::vector<eng::PointerEvent> out;
    if (mouseDown_) out.push_back({eng::PointerEvent::Up, 0, mouseLast_});
    mouseDown_ = false;
    for (auto& [k, v] : fingers_) out.push_back({eng::PointerEvent::Up, v.first, v.second});
    fingers_.clear();
    return out;
}

}  // namespace plat::sdl
