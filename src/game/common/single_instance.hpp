#pragma once
// The long-lived managers: one instance reached through a static `Instance()`, kept across
// scene loads, and a second copy (a scene loaded again) removes its own object.
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/world.hpp"

namespace game {

template <class T>
class SingleInstance {
public:
    // The live instance, or null (none made yet, or destroyed with its world).
    static T* Instance() { return instance_.get(); }

protected:
    // Makes `self` the instance and keeps its object across scene loads. When another one
    // is already live, destroys this object instead and answers false.
    static bool ClaimInstance(T* self) {
        T* current = instance_.get();
        if (current && current != self) {
            self->world().Destroy(&self->object());
            return false;
        }
        instance_ = eng::Ref<T>(self);
        self->world().DontDestroyOnLoad(&self->object());
        return true;
    }

private:
    inline static eng::Ref<T> instance_;
};

}  // namespace game
