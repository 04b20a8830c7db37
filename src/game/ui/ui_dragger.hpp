#pragma once
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

// The lease-term slider: choices 1 to `split`, picked by tapping or dragging along it. The
// fill and the handle follow the choice; the handle stays within the track.
struct UIDragger : eng::Component, eng::ui::PointerDownHandler, eng::ui::PointerClickHandler, eng::ui::DragHandler {
    int split = 5;
    int currentSelected = 1;
    eng::Ref<eng::Image> fill;
    eng::Ref<eng::Object> handle;
    eng::UIEvent<int> OnSelectionChanged;

    void SetCurrentLeaseTerm(int select);
    // The choice under a point of the screen (layout units).
    int ChoiceAt(eng::Vec2 screenPoint) const;

    void OnEnable() override;
    void OnPointerDown(const eng::ui::PointerData& p) override;
    // The press already chose; taking the click keeps it from reaching anything behind.
    bool OnPointerClick(const eng::ui::PointerData&) override { return true; }
    void OnBeginDrag(const eng::ui::PointerData& p) override;
    void OnDrag(const eng::ui::PointerData& p) override;

    static void describe(eng::Describe<UIDragger>& d) {
        d.field("split", &UIDragger::split);
        d.field("currentSelected", &UIDragger::currentSelected);
        d.field("fill", &UIDragger::fill);
        d.field("handle", &UIDragger::handle);
        d.field("OnSelectionChanged", &UIDragger::OnSelectionChanged);
        d.method("SetCurrentLeaseTerm", &UIDragger::SetCurrentLeaseTerm);
    }

private:
    float width() const;
};

}  // namespace game
