#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ui/pointer.hpp"

namespace eng {
class World;
struct Button;
struct InputField;
}

namespace eng::ui {

// Turns each frame's pointer events into clicks and drags. A press and a release over the
// same topmost raycast target click the nearest click handler at or above it (a Button,
// Toggle or InputField); a button that is hidden, covered by something that catches rays, or
// not interactable does not react. Ray targets are shown, enabled Images and Texts with
// raycastTarget, not under a canvas group that stops rays, inside their masks.
class EventSystem {
public:
    // Installs the dispatch on the world (once; later calls answer the same one).
    static EventSystem& install(World& w);
    static EventSystem* of(const World& w);

    explicit EventSystem(World& w) : world_(w) {}

    // The topmost ray target at a screen point, or null.
    Object* raycast(Vec2 p) const;
    // The object whose handler took the last click (null when none has, or after clear).
    Object* lastClick() const { return lastClick_.get(); }
    int64_t lastClickFrame() const { return lastClickFrame_; }
    void clearLastClick() { lastClick_ = nullptr; }

    // The input field typed text goes to.
    InputField* focusedInput() const;
    void focus(InputField* f);

    // A finger that went down on this click handler is still down over it and has not
    // become a drag: a release now would click it.
    bool isHeld(const Object& handler) const;

    // Moves under this many layout units are taps, not drags.
    float dragThreshold = 10;

    // Told once when a finger goes down on an interactable button (true) and once when that
    // finger lifts (false), whether or not it clicked; for the sound of every button.
    using PressListener = std::function<void(Button&, bool down)>;
    int addPressListener(PressListener fn);
    void removePressListener(int id);

    // The back action presses the close button a tap could reach that is drawn on top, as a
    // tap would; nothing happens when none is in reach (a popup that has to be answered).
    // A close button is a button whose first bound call closes or hides an object it sits
    // in (a method named Hide or Close...). Answers the button pressed, or null.
    Button* back();

    void dispatch();  // the onInput handler

private:
    struct Finger {
        Vec2 pressPos, lastPos;
        Ref<Object> target;        // the ray target pressed
        Ref<Object> clickHandler;  // who a release over the same target clicks
        Ref<Object> dragHandler;
        Ref<Button> pressedButton;  // told of the lift
        bool dragging = false;
        bool held = false;  // over the click handler, so a release would click it
    };
    void down(int finger, Vec2 p);
    void move(int finger, Vec2 p);
    void up(int finger, Vec2 p);
    void tellPress(Button& b, bool down);

    World& world_;
    std::map<int, Finger> fingers_;
    Ref<Object> lastClick_;
    int64_t lastClickFrame_ = -1;
    Ref<Object> focused_;
    std::vector<std::pair<int, PressListener>> pressListeners_;
    int lastListenerId_ = 0;
};

}  // namespace eng::ui
