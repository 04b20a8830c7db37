/*
 * Finds the scene's controller by component name, keeps a reference to it, and reads or writes one
 * of its bool fields. Both set and get go through slot, which returns null when there is nothing
 * to reach.
 */
#include "game/ui/scene_controller_flag.hpp"

#include "engine/world.hpp"

namespace game {

namespace {
constexpr const char* kController = "GameController";
}

void* SceneControllerFlag::slot(eng::World& w) {
    // A scene without a controller is searched again at most once a second of play.
    if (!controller_ && (missedAt_ < 0 || w.clock().unscaledTime - missedAt_ >= 1)) {
        w.forEachObject([&](eng::Object& o) {
            if (!controller_)
                if (eng::Component* c = o.GetComponent(kController)) controller_ = eng::Ref<eng::Component>(c);
        });
        // A miss at 10.0 s blocks searching until 11.0 s. Success stores -1, so if the reference
        // later empties, the next call searches at once.
        missedAt_ = controller_ ? -1 : w.clock().unscaledTime;
    }
    eng::Component* c = controller_.get();
    if (!c) return nullptr;
    const eng::FieldInfo* f = c->type().findField(field_);
    // The callers cast the pointer to bool, so a field of another kind must be refused here.
    if (!f || std::string(f->ops->kind) != "bool") return nullptr;
    return f->access(c->described());
}

bool SceneControllerFlag::set(eng::World& w, bool value) {
    void* p = slot(w);
    if (!p) return false;
    *static_cast<bool*>(p) = value;
    return true;
}

bool SceneControllerFlag::get(eng::World& w, bool otherwise) {
    void* p = slot(w);
    return p ? *static_cast<bool*>(p) : otherwise;
}

}  // namespace game
