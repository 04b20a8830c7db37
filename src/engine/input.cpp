/*
 * Turns the pointer events queued since the last frame into the touches that game code reads.
 * Finished touches are dropped before the queue is replayed in order, so a touch that ends stays
 * listed as Ended for one whole frame.
 */
#include "engine/input.hpp"

#include <algorithm>
#include <utility>

namespace eng {

void Input::beginFrame() {
    // Ended touches go away; the others stand still unless an event moves them.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    frameEvents_ = std::move(pending_);
    pending_.clear();
    frameBacks_ = std::exchange(pendingBacks_, 0);
    for (auto& e : frameEvents_) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        switch (e.kind) {
        case PointerEvent::Down:
            if (it == touches_.end()) touches_.push_back(Touch{e.fingerId, TouchPhase::Began, e.position, {}});
            break;
        case PointerEvent::Move:
            if (it != touches_.end()) {
                // Several moves in one frame add up: x going 10, 14, 20 gives 4 + 6 = 10.
                it->deltaPosition = it->deltaPosition + (e.position - it->position);
                it->position = e.position;
                // A finger that lands and moves within one frame still reads Began.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            }
            break;
        case PointerEvent::Up:
            if (it != touches_.end()) {
                it->deltaPosition = it->deltaPosition + (e.position - it->position);
                it->position = e.position;
                it->phase = TouchPhase::Ended;
            }
            break;
        }
    }
}

}  // namespace eng
