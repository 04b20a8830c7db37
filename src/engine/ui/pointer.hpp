#pragma once
// What the click dispatch tells the components under a finger. A component takes part by
// deriving from the handler it needs, next to eng::Component.
#include "engine/math.hpp"

namespace eng {
class Object;
}

namespace eng::ui {

struct PointerData {
    int fingerId = 0;
    Vec2 position;       // layout units of the 1080x1920 canvas
    Vec2 pressPosition;  // where the finger went down
    Vec2 delta;          // movement since the previous event of this finger
    Object* pressed = nullptr;  // the raycast target the finger went down on
};

// Press and release over the same handler. Answers whether it acted (a button that is not
// interactable does not), which is what counts as taking the click.
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual bool OnPointerClick(const PointerData& p) = 0;
};

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerData& p) = 0;
};

struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerData& p) = 0;
};

// A drag starts once a pressed finger has moved past the drag threshold. When the drag goes
// to another object than the one pressed, that press no longer clicks.
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerData& p) {}
    virtual void OnDrag(const PointerData& p) {}
    virtual void OnEndDrag(const PointerData& p) {}
};

}  // namespace eng::ui
