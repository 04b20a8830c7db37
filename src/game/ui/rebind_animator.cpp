/*
 * Switches the object's animator on and off with the object and restores its resting position on
 * hiding.
 */
#include "game/ui/rebind_animator.hpp"

#include "engine/anim/animator.hpp"
#include "engine/object.hpp"

namespace game {

void RebindAnimator::OnEnable() {
    if (auto* a = object().GetComponent<eng::Animator>()) a->setEnabled(true);
}

void RebindAnimator::OnDisable() {
    if (auto* a = object().GetComponent<eng::Animator>()) a->setEnabled(false);
    // Only x and y are restored; z stays as it was.
    object().localPosition.x = localPosition.x;
    object().localPosition.y = localPosition.y;
}

ENG_COMPONENT(RebindAnimator);

}  // namespace game
