/*
 * Turns finger movement into normalized scroll positions and reports how far the layout has
 * shifted the content. Dragging changes only the two positions; the content's rectangle follows
 * when the layout next reads them.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>

#include "engine/object.hpp"
#include "engine/ui/layout.hpp"

namespace eng {

ENG_COMPONENT(ScrollRect);

namespace {

// The content's scrollable range beyond the viewport on each axis (0 when it fits).
Vec2 scrollRange(const ScrollRect& s) {
    const Object* c = s.content.get();
    if (!c) return {};
    const Object* vp = s.viewport.get() ? s.viewport.get() : s.objectPtr();
    // Only the sizes count here: content 1500 high in a viewport 1000 high gives a range of 500.
    Rect cr = ui::detail::unscrolledRect(*c), vr = ui::worldRect(*vp);
    return {std::max(0.f, cr.w - vr.w), std::max(0.f, cr.h - vr.h)};
}

}  // namespace

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    horizontalNormalizedPosition = std::clamp(p.x, 0.f, 1.f);
    verticalNormalizedPosition = std::clamp(p.y, 0.f, 1.f);
}

Vec2 ScrollRect::contentOffset() const {
    const Object* c = content.get();
    if (!c) return {};
    Rect moved = ui::worldRect(*c), base = ui::detail::unscrolledRect(*c);
    return {moved.x - base.x, moved.y - base.y};
}

void ScrollRect::OnBeginDrag(const ui::PointerData&) {}

void ScrollRect::OnDrag(const ui::PointerData& p) {
    if (!isActiveAndEnabled()) return;
    Vec2 range = scrollRange(*this);
    // Content follows the finger: moving right shows what is further left.
    if (horizontal && range.x > 0) horizontalNormalizedPosition = std::clamp(horizontalNormalizedPosition - p.delta.x / range.x, 0.f, 1.f);
    // The sign is opposite to the horizontal one because y grows downward while 1 means top: with
    // a range of 500, a finger moving down 50 adds 0.1. Skipping a range of 0 also avoids dividing
    // by it.
    if (vertical && range.y > 0) verticalNormalizedPosition = std::clamp(verticalNormalizedPosition + p.delta.y / range.y, 0.f, 1.f);
}

void ScrollRect::OnEndDrag(const ui::PointerData&) {}

}  // namespace eng
