#include "game/ui/content_fitter_helper.hpp"

#include "engine/object.hpp"
#include "engine/ui/layout_group.hpp"

namespace game {

void ContentFitterHelper::MarkRebuild() {
    // A hidden object runs no routine; its layout is worked out when it is shown anyway.
    if (!rebuild_.done() || !object().activeInHierarchy()) return;
    rebuild_ = startRoutine(Rebuild());
}

eng::Routine ContentFitterHelper::Rebuild() {
    co_await nextFrame();
    eng::LayoutRebuilder::MarkLayoutForRebuild(&object());
}

ENG_COMPONENT(ContentFitterHelper);

}  // namespace game
