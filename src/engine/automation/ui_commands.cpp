// tap and type: input as a player gives it, through the click dispatch.
#include "engine/automation/commands.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"
#include "engine/world.hpp"

namespace eng::automation::detail {

Json tap(CommandProcessor& p, const Json& c) {
    World& w = p.world();
    Object& target = objectAt(w, stringArg(c, "path"));
    const Vec2 at = ui::worldRect(target).center();
    ui::EventSystem& events = ui::EventSystem::install(w);
    events.clearLastClick();
    // Whatever is on top at that point takes the press, as under a finger: a covered or
    // hidden button does not react.
    const double dt = 1.0 / p.defaultFps;
    w.input().queue(PointerEvent{PointerEvent::Down, 0, at});
    p.runFrames(1, dt);
    w.input().queue(PointerEvent{PointerEvent::Up, 0, at});
    p.runFrames(1, dt);
    Object* hit = events.lastClick();
    return Json{{"hit", hit ? Json(hit->path()) : Json(nullptr)}, {"at", Json{{"x", at.x}, {"y", at.y}}}};
}

Json rect(CommandProcessor& p, const Json& c) {
    const Rect r = ui::worldRect(objectAt(p.world(), stringArg(c, "path")));
    return Json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}

Json back(CommandProcessor& p, const Json&) {
    World& w = p.world();
    ui::EventSystem& events = ui::EventSystem::install(w);
    events.clearLastClick();
    w.input().queueBack();
    p.runFrames(1, 1.0 / p.defaultFps);
    Object* hit = events.lastClick();
    return Json{{"hit", hit ? Json(hit->path()) : Json(nullptr)}};
}

Json type(CommandProcessor& p, const Json& c) {
    Object& o = objectAt(p.world(), stringArg(c, "path"));
    std::string text = stringArg(c, "text");
    auto* field = o.GetComponent<InputField>();
    if (!field) throw CommandError(o.path() + " has no InputField");
    if (!field->IsInteractable()) throw CommandError(o.path() + ": the input field is hidden or not interactable");
    field->EnterText(std::move(text));
    return Json{{"text", field->text}};
}

}  // namespace eng::automation::detail
