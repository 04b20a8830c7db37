/*
 * Keeps this object's topmost parent across scene loads, unless a root with the same name and this
 * component is already kept.
 */
#include "game/ui/keep_across_scenes.hpp"

#include "engine/world.hpp"

namespace game {

void KeepAcrossScenes::Awake() {
    eng::Object* root = &object();
    while (root->parent()) root = root->parent();
    // The name is the identity here, so a kept root must not be renamed.
    for (const auto& kept : world().keptRoots())
        if (kept.get() != root && kept->name == root->name && kept->GetComponent<KeepAcrossScenes>()) {
            world().Destroy(root);
            return;
        }
    world().DontDestroyOnLoad(root);
}

ENG_COMPONENT(KeepAcrossScenes);

}  // namespace game
