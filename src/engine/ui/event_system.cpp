/*
 * Turns pointer events into presses, clicks and drags by keeping one record per finger from its
 * down to its up. A press raycasts the draw list and looks up the tree for the nearest handlers;
 * moves either start a drag or update whether the press is still held; the lift clicks only if the
 * same handler is still under it. Dispatch runs as the world's input handler and takes the pointer
 * events before the back presses.
 */
#include "engine/ui/event_system.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace eng::ui {

namespace {

bool catchesRays(const Object& o) {
    if (auto* i = o.GetComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = o.GetComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

// Walks up from the object hit, so a tap on a label reaches the button around it. A disabled
// handler is passed over and the search goes on.
template <class H>
std::pair<Object*, H*> handlerAbove(Object* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) return {o, h};
    return {nullptr, nullptr};
}

template <class H>
H* handlerOn(Object* o) {
    if (!o) return nullptr;
    for (auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) return h;
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::install(World& w) {
    if (auto* es = w.service<EventSystem>()) return *es;
    auto& es = w.setService(std::make_unique<EventSystem>(w));
    // The lambda holds a reference to the service, so the service has to stay in place as long as
    // the world calls its input handlers.
    w.onInput([&es] { es.dispatch(); });
    return es;
}

EventSystem* EventSystem::of(const World& w) { return w.service<EventSystem>(); }

Object* EventSystem::raycast(Vec2 p) const {
    auto items = drawList(world_);
    // The list runs from back to front, so it is searched backwards and the first hit is the
    // topmost. Alpha is not looked at: a fully faded image still covers what lies under it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->blocksRaycasts || !catchesRays(*it->object)) continue;
        if (it->rect.contains(p) && it->clip.contains(p)) return it->object;
    }
    return nullptr;
}

InputField* EventSystem::focusedInput() const {
    Object* o = focused_.get();
    if (!o) return nullptr;
    auto* f = o->GetComponent<InputField>();
    // The field's own flag decides too, so a field that has ended its edit gets no more typed
    // text.
    return f && f->isFocused() ? f : nullptr;
}

void EventSystem::focus(InputField* f) { focused_ = f ? f->objectPtr() : nullptr; }

void EventSystem::dispatch() {
    for (const PointerEvent& e : world_.input().events()) {
        switch (e.kind) {
        case PointerEvent::Down: down(e.fingerId, e.position); break;
        case PointerEvent::Move: move(e.fingerId, e.position); break;
        case PointerEvent::Up: up(e.fingerId, e.position); break;
        }
    }
    for (int i = 0; i < world_.input().backPresses(); ++i) {
        // Typing ends first, as on a phone where back lowers the keyboard.
        if (InputField* in = focusedInput()) in->DeactivateInputField();
        else back();
    }
}

namespace {

bool closes(const Button& b) {
    if (b.onClick.calls.empty()) return false;
    // Only the first call counts, and "Hide" must match whole while "Close" is a prefix: CloseShop
    // qualifies, HideAll does not.
    const MethodCall& c = b.onClick.calls.front();
    const std::string& m = c.method;
    if (m != "Hide" && !m.starts_with("Close")) return false;
    // The target must be the button's own object or one above it; a button that closes some other
    // popup is not a close button.
    for (const Object* o = &b.object(); o; o = o->parent())
        if (o == c.target.get()) return true;
    return false;
}

}  // namespace

Button* EventSystem::back() {
    auto items = drawList(world_);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The item may be a label or icon inside the button, so the handler is looked up from it
        // as for a tap.
        auto [o, h] = handlerAbove<PointerClickHandler>(it->object);
        auto* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b || !b->IsInteractable() || !closes(*b)) continue;
        // Only what a tap could press: not hidden under something that catches rays.
        if (handlerAbove<PointerClickHandler>(raycast(it->rect.center())).first != o) continue;
        // Listeners hear the press and the lift before the click runs, in the same order as for a
        // tap.
        tellPress(*b, true);
        tellPress(*b, false);
        if (b->Press()) {
            lastClick_ = o;
            lastClickFrame_ = world_.clock().frameCount;
        }
        return b;
    }
    return nullptr;
}

int EventSystem::addPressListener(PressListener fn) {
    pressListeners_.emplace_back(++lastListenerId_, std::move(fn));
    return lastListenerId_;
}

void EventSystem::removePressListener(int id) {
    std::erase_if(pressListeners_, [id](const auto& e) { return e.first == id; });
}

void EventSystem::tellPress(Button& b, bool down) {
    auto now = pressListeners_;  // a listener may remove itself
    for (auto& [id, fn] : now) fn(b, down);
}

bool EventSystem::isHeld(const Object& handler) const {
    for (auto& [id, f] : fingers_)
        if (f.held && f.clickHandler.get() == &handler) return true;
    return false;
}

void EventSystem::down(int finger, Vec2 p) {
    // A second press of a finger that never lifted ends the first without a click.
    if (auto old = fingers_.find(finger); old != fingers_.end()) {
        // Copied out first, because the erase destroys the record that holds it.
        Ref<Button> b = old->second.pressedButton;
        fingers_.erase(old);
        if (b) tellPress(*b, false);
    }
    Finger& f = fingers_[finger];
    f.pressPos = f.lastPos = p;
    Object* target = raycast(p);
    f.target = target;
    f.clickHandler = handlerAbove<PointerClickHandler>(target).first;
    f.dragHandler = handlerAbove<DragHandler>(target).first;
    f.held = f.clickHandler != nullptr;
    if (Object* o = f.clickHandler.get())
        if (auto* b = o->GetComponent<Button>(); b && b->IsInteractable()) {
            // Kept apart from clickHandler, which a drag may clear while the listeners must still
            // be told of the lift.
            f.pressedButton = b;
            tellPress(*b, true);
        }
    // A press anywhere but the focused field ends its edit.
    if (InputField* in = focusedInput(); in && in->objectPtr() != f.clickHandler.get()) in->DeactivateInputField();
    PointerData d{finger, p, p, {}, target};
    if (auto [o, h] = handlerAbove<PointerDownHandler>(target); h) h->OnPointerDown(d);
}

void EventSystem::move(int finger, Vec2 p) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    PointerData d{finger, p, f.pressPos, p - f.lastPos, f.target.get()};
    f.lastPos = p;
    // With the threshold at 10, a press at (100, 100) that reaches (106, 108) has moved exactly 10
    // and becomes a drag. Without a drag handler above the target it stays a press however far it
    // goes.
    if (!f.dragging && f.dragHandler && (p - f.pressPos).length() >= dragThreshold) {
        f.dragging = true;
        // A drag taken by another object, such as a scroll view around a button, cancels the
        // click. An object that handles both can still be clicked by a release over it.
        if (f.dragHandler.get() != f.clickHandler.get()) {
            f.clickHandler = nullptr;
            f.held = false;
        }
        if (auto* h = handlerOn<DragHandler>(f.dragHandler.get())) {
            h->OnBeginDrag(d);
            // The whole way from the press counts as the first movement.
            PointerData first = d;
            first.delta = p - f.pressPos;
            h->OnDrag(first);
        }
        return;
    }
    if (f.dragging) {
        if (auto* h = handlerOn<DragHandler>(f.dragHandler.get())) h->OnDrag(d);
        return;
    }
    // Held while over it, as a release there would click it.
    if (f.clickHandler) f.held = handlerAbove<PointerClickHandler>(raycast(p)).first == f.clickHandler.get();
}

void EventSystem::up(int finger, Vec2 p) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // A lift at a new point counts as a last move, so a quick flick still starts its drag and the
    // final step is not lost.
    if (it->second.lastPos != p) move(finger, p);
    // Copied and erased before the lift is told to anyone, so isHeld no longer counts this finger
    // when the listeners and handlers run.
    Finger f = it->second;
    fingers_.erase(it);
    if (Button* b = f.pressedButton.get()) tellPress(*b, false);
    PointerData d{finger, p, f.pressPos, {}, f.target.get()};
    if (auto [o, h] = handlerAbove<PointerUpHandler>(f.target.get()); h) h->OnPointerUp(d);
    if (f.dragging)
        if (auto* h = handlerOn<DragHandler>(f.dragHandler.get())) h->OnEndDrag(d);
    Object* pressed = f.clickHandler.get();
    if (!pressed) return;
    Object* over = handlerAbove<PointerClickHandler>(raycast(p)).first;
    if (over != pressed) return;
    // The handler may have been hidden or disabled by something earlier in this frame.
    if (!pressed->activeInHierarchy()) return;
    // Only a click the handler accepts is recorded; an answer of false leaves the last click as it
    // was.
    if (auto* h = handlerOn<PointerClickHandler>(pressed); h && h->OnPointerClick(d)) {
        lastClick_ = pressed;
        lastClickFrame_ = world_.clock().frameCount;
    }
}

}  // namespace eng::ui
