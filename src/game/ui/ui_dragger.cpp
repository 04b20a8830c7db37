#include "game/ui/ui_dragger.hpp"

#include <algorithm>
#include <cmath>

#include "engine/object.hpp"
#include "engine/ui/layout.hpp"

namespace game {

float UIDragger::width() const {
    // The laid-out width in the slider's own units: what its children's positions use.
    float scale = eng::ui::worldScale(object());
    return scale > 0 ? eng::ui::worldRect(object()).w / scale : 0;
}

void UIDragger::SetCurrentLeaseTerm(int select) {
    int choices = std::max(split, 1);  // a slider of no choices would divide by zero
    select = std::clamp(select, 1, choices);
    currentSelected = select;
    float share = static_cast<float>(select) / static_cast<float>(choices);
    float w = width();
    if (handle) {
        // The handle rides the fill's end but never past the track's ends.
        float scale = eng::ui::worldScale(object());
        float half = scale > 0 ? eng::ui::worldRect(*handle).w / scale / 2 : 0;
        float limit = std::max(w / 2 - half, 0.0f);
        handle->localPosition.x = std::clamp(w * share - w / 2, -limit, limit);
    }
    if (fill) fill->SetFillAmount(share);
    OnSelectionChanged.Invoke(currentSelected);
}

int UIDragger::ChoiceAt(eng::Vec2 screenPoint) const {
    float w = width();
    if (w <= 0) return 1;
    // Local x measured from the slider's centre, whatever its pivot.
    float x = eng::ui::screenToLocal(object(), screenPoint).x - (0.5f - object().rect.pivot.x) * w;
    float t = std::clamp((x + w / 2) / w, 0.0f, 1.0f);
    // Halves go to the even neighbour.
    return static_cast<int>(std::nearbyint(t * static_cast<float>(split)));
}

void UIDragger::OnEnable() { SetCurrentLeaseTerm(1); }

void UIDragger::OnPointerDown(const eng::ui::PointerData& p) { SetCurrentLeaseTerm(ChoiceAt(p.position)); }
void UIDragger::OnBeginDrag(const eng::ui::PointerData& p) { SetCurrentLeaseTerm(ChoiceAt(p.position)); }
void UIDragger::OnDrag(const eng::ui::PointerData& p) { SetCurrentLeaseTerm(ChoiceAt(p.position)); }

ENG_COMPONENT(UIDragger);

}  // namespace game
