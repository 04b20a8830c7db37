/*
 * Forwards a component's timers, routines and enable changes to the World of its object, passing
 * the component along as their owner, so the timer and routine calls need an attached object. It
 * also keeps the registry of component types by name, which registrars fill and findComponentType
 * searches.
 */
#include "engine/component.hpp"

#include <algorithm>
#include <map>

#include "engine/object.hpp"
#include "engine/world.hpp"

namespace eng {

World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is kept even when the World is not told: on an object that is hidden or not
    // placed, no callback is due now.
    if (!object_ || !object_->placed_ || !object_->activeInHierarchy_ || destroying_) return;
    if (on) world().onComponentEnabled(*this);
    else world().onComponentDisabled(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && object_ && object_->placed_ && object_->activeInHierarchy_;
}

int Component::after(double seconds, std::function<void()> fn, std::string name) {
    return world().addTimer(this, seconds, -1, std::move(fn), std::move(name), false);
}
int Component::every(double first, double period, std::function<void()> fn, std::string name) {
    return world().addTimer(this, first, period, std::move(fn), std::move(name), false);
}
int Component::nextFrame(std::function<void()> fn) { return world().addTimer(this, 0, -1, std::move(fn), {}, true); }
void Component::cancel(int id) { world().cancelTimer(this, id); }
void Component::cancel(const std::string& name) { world().cancelTimers(this, &name); }
// A null name stands for all of the component's timers, a given one for those of that name.
void Component::cancelAllTimers() { world().cancelTimers(this, nullptr); }
bool Component::isScheduled(const std::string& name) const { return world().hasTimer(this, name); }

RoutineHandle Component::startRoutine(Routine r) { return world().startRoutine(this, r.release()); }
void Component::stopRoutine(const RoutineHandle& h) {
    if (h) world().stopRoutine(h.id());
}
void Component::stopAllRoutines() { world().stopRoutines(this); }

namespace {
std::map<std::string, ComponentType, std::less<>>& registry() {
    // Made on first use, because registrars in different source files run in no fixed order at
    // startup.
    static std::map<std::string, ComponentType, std::less<>> r;
    return r;
}
}  // namespace

void registerComponentType(const TypeInfo& info, std::function<std::unique_ptr<Component>()> create) {
    // Keeps the address of info, which must live as long as the registry. A second registration of
    // a name replaces the first.
    registry()[info.name] = ComponentType{&info, std::move(create)};
}

const ComponentType* findComponentType(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<std::string> componentTypeNames() {
    std::vector<std::string> v;
    for (auto& [k, _] : registry()) v.push_back(k);
    return v;
}

}  // namespace eng
