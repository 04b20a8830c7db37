#pragma once
#include <functional>
#include <string>

#include "engine/describe.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"

namespace eng {

class Object;
class World;
class SceneBuilder;
struct CloneBuilder;

// Base of every component. The lifecycle calls come in the order a component engine makes
// them: Awake and OnEnable when created or first shown, Start once before the first Update,
// OnDisable when hidden or disabled and before OnDestroy.
class Component : public Lived {
public:
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Object* objectPtr() const { return object_; }
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const { return type_->name; }
    // This component as its described type, for the field and method accessors.
    void* described() { return self_(this); }
    const void* described() const { return self_(const_cast<Component*>(this)); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on a shown object, not being destroyed.
    bool isActiveAndEnabled() const;

    // Timers: run fn after `seconds` of game time (scaled), or repeatedly. A named timer can
    // be cancelled and asked for by name. They belong to this component and die with it.
    int after(double seconds, std::function<void()> fn, std::string name = {});
    int every(double first, double period, std::function<void()> fn, std::string name = {});
    int nextFrame(std::function<void()> fn);
    // Inside a routine of a component, `co_await nextFrame()` still means the wait.
    static detail::WaitAwaiter nextFrame() { return eng::nextFrame(); }
    void cancel(int timerId);
    void cancel(const std::string& name);
    void cancelAllTimers();
    bool isScheduled(const std::string& name) const;

    // Routines run synchronously up to their first wait, then on later frames. They stop when
    // the object is hidden or destroyed.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // Lifecycle, overridden by the game's components.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Object;
    friend class World;
    friend struct ComponentAccess;
    friend class SceneBuilder;
    friend struct CloneBuilder;

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and no OnDisable since
    bool destroying_ = false;
    bool hasUpdate_ = false, hasLateUpdate_ = false;
    size_t updateSlot_ = SIZE_MAX;
    void* (*self_)(Component*) = nullptr;              // the described type inside
    std::unique_ptr<Component> (*create_)() = nullptr;  // a fresh one of the same type
};

// Registration of component types by name, for scene files and the automation interface.
struct ComponentType {
    const TypeInfo* info;
    std::function<std::unique_ptr<Component>()> create;
};
void registerComponentType(const TypeInfo& info, std::function<std::unique_ptr<Component>()> create);
const ComponentType* findComponentType(std::string_view name);
std::vector<std::string> componentTypeNames();

template <class T>
std::unique_ptr<Component> makeComponent();

struct ComponentAccess {
    template <class T>
    static void prepare(T& c) {
        c.type_ = &typeInfo<T>();
        c.self_ = [](Component* p) -> void* { return static_cast<T*>(p); };
        c.create_ = &makeComponent<T>;
        c.hasUpdate_ = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
        c.hasLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
    }
};

template <class T>
std::unique_ptr<Component> makeComponent() {
    auto c = std::make_unique<T>();
    ComponentAccess::prepare(*c);
    return c;
}

template <class T>
struct ComponentRegistrar {
    ComponentRegistrar() { registerComponentType(typeInfo<T>(), &makeComponent<T>); }
};

}  // namespace eng

// In one .cpp per component type: makes it known to scene files by its type name.
#define ENG_COMPONENT(Type) \
    static const ::eng::ComponentRegistrar<Type> engRegistrar_##Type {}
