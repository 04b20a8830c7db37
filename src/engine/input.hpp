#pragma once
#include <vector>

#include "engine/math.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;        // layout units, origin top-left
    Vec2 deltaPosition;   // movement since the last frame
};

// Pointer events as the platform layer delivers them; the world turns them into the
// touches of each frame.
struct PointerEvent {
    enum Kind { Down, Move, Up } kind;
    int fingerId = 0;
    Vec2 position;
};

class Input {
public:
    // Platform side: queue an event for the next frame.
    void queue(PointerEvent e) { pending_.push_back(e); }
    // The back action: Escape on a desktop, the back button of a phone or a mouse.
    void queueBack() { ++pendingBacks_; }

    // Game side, valid during a frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(i); }
    const std::vector<Touch>& touches() const { return touches_; }
    // Presses and releases of this frame, in order, for the UI's click dispatch.
    const std::vector<PointerEvent>& events() const { return frameEvents_; }
    bool mouseDown() const { return !touches_.empty(); }
    int backPresses() const { return frameBacks_; }

    // Engine side: start a frame with the queued events.
    void beginFrame();

private:
    std::vector<PointerEvent> pending_, frameEvents_;
    std::vector<Touch> touches_;
    int pendingBacks_ = 0, frameBacks_ = 0;
};

}  // namespace eng
