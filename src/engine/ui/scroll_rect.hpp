#pragma once
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/pointer.hpp"

namespace eng {

// A scrolled view of `content` through `viewport` (this object when no viewport is set).
// The normalized positions say where the content stands: horizontal 0 = its left edge at the
// viewport's left, 1 = its right edge at the viewport's right; vertical 1 = top, 0 = bottom.
// The layout places the content from them, so writing them scrolls at once. Dragging scrolls
// within the ends. An axis whose content fits the viewport does not move.
struct ScrollRect : Component, ui::DragHandler {
    Ref<Object> content;
    Ref<Object> viewport;
    bool horizontal = true;
    bool vertical = true;
    float horizontalNormalizedPosition = 0;
    float verticalNormalizedPosition = 1;

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition, verticalNormalizedPosition}; }
    void SetNormalizedPosition(Vec2 p);
    // Offset of the content from its laid-out place, in layout units (used by the layout).
    Vec2 contentOffset() const;

    void OnBeginDrag(const ui::PointerData& p) override;
    void OnDrag(const ui::PointerData& p) override;
    void OnEndDrag(const ui::PointerData& p) override;

    static void describe(Describe<ScrollRect>& d) {
        d.field("content", &ScrollRect::content);
        d.field("viewport", &ScrollRect::viewport);
        d.field("horizontal", &ScrollRect::horizontal);
        d.field("vertical", &ScrollRect::vertical);
        d.field("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition);
        d.field("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition);
        d.method("SetNormalizedPosition", &ScrollRect::SetNormalizedPosition);
    }
};

}  // namespace eng
