/*
 * Works out where objects lie on the screen and builds the ordered draw list that raycasts search.
 * Frames are resolved on demand from the top down: each asks for its parent's frame first, up to a
 * root canvas or the plain screen. Preferred sizes go the other way, gathered from children and
 * texts in unscaled layout units. Screen y grows downward. Nothing is kept between calls: drawList
 * shares one cache during its pass, while single queries such as worldRect compute the whole chain
 * afresh.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace eng::ui {

namespace {

// The rectangle is in screen units and already includes the object's own scale.
struct Frame {
    Rect rect;
    Vec2 scale;  // applies to the children: this object's scale times its parents'
};

// Right only while the tree stays unchanged, so it lives for a single drawList pass. Slots are
// kept per group because placing one child means laying out all its siblings.
struct Cache {
    std::unordered_map<const Object*, Frame> frames;
    std::unordered_map<const Object*, std::vector<std::pair<const Object*, Rect>>> slots;  // by group object
};

const Rect kScreen{0, 0, kReferenceWidth, kReferenceHeight};

// The object's own canvas does not count, which is how a root canvas is told from a nested one.
bool hasCanvasAbove(const Object& o) {
    for (const Object* p = o.parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

const LayoutGroup* activeGroup(const Object* o) {
    if (!o) return nullptr;
    auto* g = o->GetComponent<LayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}

// A hidden child leaves no gap in the group. A child with ignoreLayout is placed by its anchors
// instead.
bool takesPart(const Object& c) {
    if (!c.activeSelf()) return false;
    auto* e = c.GetComponent<LayoutElement>();
    return !(e && e->enabled() && e->ignoreLayout);
}

const ContentSizeFitter* fitter(const Object& o) {
    auto* f = o.GetComponent<ContentSizeFitter>();
    return f && f->enabled() ? f : nullptr;
}

// The size an object has of its own, before a group or fitter has a say.
Vec2 ownSize(const Object& o) {
    Vec2 s = o.rect.size;
    if (auto* f = fitter(o)) {
        Vec2 p = preferredSize(o);
        if (f->horizontalFit == FitMode::PreferredSize) s.x = p.x;
        if (f->verticalFit == FitMode::PreferredSize) s.y = p.y;
    }
    return s;
}

// What a group takes as a child's size on each axis.
Vec2 childSize(const LayoutGroup& g, const Object& c) {
    Vec2 own = ownSize(c);
    // Worked out only when the group controls an axis, since it can descend through nested groups.
    Vec2 pref = (g.childControlWidth || g.childControlHeight) ? preferredSize(c) : own;
    return {g.childControlWidth ? pref.x : own.x, g.childControlHeight ? pref.y : own.y};
}

// Reads the anchor as a grid of three columns, row by row: value 5 is column 2 and row 1, so it
// gives 1 across and 0.5 down. The order of the enum's values matters here.
float alignShare(TextAnchor a, bool horizontalAxis) {
    int i = static_cast<int>(a);
    int k = horizontalAxis ? i % 3 : i / 3;
    return k * 0.5f;
}

// The places a group gives its children, in screen units, before the children's scale.
std::vector<std::pair<const Object*, Rect>> groupSlots(const LayoutGroup& g, const Object& parent, const Frame& pf) {
    const Vec2 k = pf.scale;
    const bool h = g.isHorizontal();
    // Padding is in layout units and needs the scale; the parent's rectangle is in screen units
    // already.
    Rect inner{pf.rect.x + g.padding.left * k.x, pf.rect.y + g.padding.top * k.y,
               pf.rect.w - (g.padding.left + g.padding.right) * k.x, pf.rect.h - (g.padding.top + g.padding.bottom) * k.y};
    std::vector<const Object*> items;
    for (size_t i = 0; i < parent.childCount(); ++i)
        if (takesPart(*parent.child(i))) items.push_back(parent.child(i));
    // The main axis is the one the children follow each other on, the cross axis the other.
    const float mainInner = h ? inner.w : inner.h, crossInner = h ? inner.h : inner.w;
    const float kMain = h ? k.x : k.y, kCross = h ? k.y : k.x;
    const float spacing = g.spacing * kMain;
    std::vector<float> sizes;
    float total = 0;
    for (auto* c : items) {
        Vec2 s = childSize(g, *c);
        sizes.push_back((h ? s.x : s.y) * kMain);
        total += sizes.back();
    }
    if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);
    const bool expand = h ? g.childForceExpandWidth : g.childForceExpandHeight;
    const bool control = h ? g.childControlWidth : g.childControlHeight;
    // Children that need more than the inner length get no extra and are not shrunk; they run past
    // the end.
    float extra = std::max(0.f, mainInner - total);
    std::vector<float> slots = sizes;
    // Shares the spare length equally. With 300 inside, two children of 100 and spacing 20, 80 is
    // spare and each slot becomes 140. If the group controls the size, the children grow to 140 as
    // well; if not, they stay at 100 and, centred, start 20 into their slots.
    if (expand && extra > 0 && !items.empty()) {
        float each = extra / static_cast<float>(items.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i] += each;
            if (control) sizes[i] += each;
        }
        extra = 0;
    }
    // Without expansion the children move as one block: the same 80 to spare, centred, starts the
    // first child at 40.
    float pos = (h ? inner.x : inner.y) + extra * alignShare(g.childAlignment, h);
    const float share = alignShare(g.childAlignment, h);
    const bool expandCross = h ? g.childForceExpandHeight : g.childForceExpandWidth;
    const bool controlCross = h ? g.childControlHeight : g.childControlWidth;
    std::vector<std::pair<const Object*, Rect>> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        Vec2 cs = childSize(g, *items[i]);
        float cross = (h ? cs.y : cs.x) * kCross;
        // Stretching across needs both flags. Otherwise the child keeps its size and is aligned,
        // and one larger than the group hangs over the edge.
        if (controlCross && expandCross) cross = crossInner;
        float crossPos = (h ? inner.y : inner.x) + (crossInner - cross) * alignShare(g.childAlignment, !h);
        float mainPos = pos + (slots[i] - sizes[i]) * share;
        out.push_back({items[i], h ? Rect{mainPos, crossPos, sizes[i], cross} : Rect{crossPos, mainPos, cross, sizes[i]}});
        pos += slots[i] + spacing;
    }
    return out;
}

// Callers check takesPart first, so the child is among the slots; the empty rectangle is only a
// fallback. Without a cache, the local vector keeps the slots alive while they are searched.
Rect groupSlot(const LayoutGroup& g, const Object& parent, const Object& child, const Frame& pf, Cache* cache) {
    std::vector<std::pair<const Object*, Rect>> local;
    const std::vector<std::pair<const Object*, Rect>>* all = &local;
    if (cache) {
        auto it = cache->slots.find(&parent);
        if (it == cache->slots.end()) it = cache->slots.emplace(&parent, groupSlots(g, parent, pf)).first;
        all = &it->second;
    } else {
        local = groupSlots(g, parent, pf);
    }
    for (auto& [o, r] : *all)
        if (o == &child) return r;
    return {};
}

Frame frameOf(const Object& o, Cache* cache, bool scrolled = true);

// The scroll view may be the parent or the grandparent, which leaves room for a viewport object
// between it and the content.
const ScrollRect* scrollerOf(const Object& o) {
    const Object* up[2] = {o.parent(), o.parent() ? o.parent()->parent() : nullptr};
    for (const Object* p : up)
        if (p)
            if (auto* s = p->GetComponent<ScrollRect>(); s && s->enabled() && s->content.get() == &o) return s;
    return nullptr;
}

// Answers the shift that brings the content to its scroll position; an axis where the content fits
// the viewport is left alone. With a viewport at y 100 and 400 high and content 1000 high,
// position 1 puts the content's top at 100, and position 0 puts it at -500, so that its bottom
// meets the viewport's bottom at 500. The viewport must not lie inside the content, or their
// frames would ask for each other without end.
Vec2 scrollOffset(const ScrollRect& s, const Rect& content, Cache* cache) {
    const Object* vp = s.viewport.get() ? s.viewport.get() : s.objectPtr();
    Rect v = frameOf(*vp, cache).rect;
    Vec2 off{};
    float rx = content.w - v.w, ry = content.h - v.h;
    if (s.horizontal && rx > 0) off.x = (v.x - std::clamp(s.horizontalNormalizedPosition, 0.f, 1.f) * rx) - content.x;
    if (s.vertical && ry > 0) off.y = (v.y - (1 - std::clamp(s.verticalNormalizedPosition, 0.f, 1.f)) * ry) - content.y;
    return off;
}

Frame computeFrame(const Object& o, Cache* cache, bool scrolled) {
    if (auto* c = o.GetComponent<Canvas>(); c && !hasCanvasAbove(o)) {
        float f = c->scaleFactor > 0 ? c->scaleFactor : 1;
        return {{0, 0, c->referenceResolution.x, c->referenceResolution.y}, {f, f}};
    }
    Frame pf = o.parent() ? frameOf(*o.parent(), cache) : Frame{kScreen, {1, 1}};
    const UIRect& r = o.rect;
    float pivotX, pivotY, w, h;
    // In a group the slot decides place and size, and the object's anchors and localPosition are
    // ignored.
    if (const LayoutGroup* g = activeGroup(o.parent()); g && takesPart(o)) {
        Rect slot = groupSlot(*g, *o.parent(), o, pf, cache);
        w = slot.w;
        h = slot.h;
        pivotX = slot.x + w * r.pivot.x;
        pivotY = slot.y + h * r.pivot.y;
    } else {
        Vec2 size = ownSize(o);
        float ax0 = pf.rect.x + r.anchorMin.x * pf.rect.w, ax1 = pf.rect.x + r.anchorMax.x * pf.rect.w;
        float ay0 = pf.rect.y + r.anchorMin.y * pf.rect.h, ay1 = pf.rect.y + r.anchorMax.y * pf.rect.h;
        // The size is added to the span between the anchors. In a parent 400 wide, anchors 0 and 1
        // with a size of -40 at scale 1 give a width of 360; with equal anchors the span is 0 and
        // the size is the whole width.
        w = (ax1 - ax0) + size.x * pf.scale.x;
        h = (ay1 - ay0) + size.y * pf.scale.y;
        pivotX = ax0 + (ax1 - ax0) * r.pivot.x + o.localPosition.x * pf.scale.x;
        pivotY = ay0 + (ay1 - ay0) * r.pivot.y + o.localPosition.y * pf.scale.y;
    }
    if (scrolled)
        if (const ScrollRect* s = scrollerOf(o)) {
            Vec2 off = scrollOffset(*s, Rect{pivotX - w * r.pivot.x, pivotY - h * r.pivot.y, w, h}, cache);
            pivotX += off.x;
            pivotY += off.y;
        }
    // Scaling keeps the pivot in place: a width of 100 at scale 1.5 with the pivot at 0.5 grows by
    // 25 on each side.
    float sw = w * o.localScale.x, sh = h * o.localScale.y;
    return {{pivotX - sw * r.pivot.x, pivotY - sh * r.pivot.y, sw, sh}, {pf.scale.x * o.localScale.x, pf.scale.y * o.localScale.y}};
}

Frame frameOf(const Object& o, Cache* cache, bool scrolled) {
    // The cache holds scrolled frames only, so an unscrolled query must neither read nor fill it.
    if (!scrolled || !cache) return computeFrame(o, nullptr, scrolled);
    if (auto it = cache->frames.find(&o); it != cache->frames.end()) return it->second;
    Frame f = computeFrame(o, cache, true);
    cache->frames.emplace(&o, f);
    return f;
}

// Rectangles that do not meet give a size of 0, not a negative one.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Text size without the renderer's fonts: DejaVu Sans averages a little over half the font
// size per character, and a line is about 1.2 font sizes.
Vec2 estimateText(const Text& t, float maxWidth) {
    const float size = static_cast<float>(std::max(1, t.fontSize));
    const float charW = size * (t.bold ? 0.6f : 0.55f), lineH = size * 1.2f;
    std::string s = t.richText ? plainText(t.text) : t.text;
    if (s.empty()) return {0, 0};
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    // Start may equal the length, so a trailing line break counts as one more, empty line.
    while (start <= s.size()) {
        size_t nl = s.find('\n', start);
        std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        float lineW = 0;
        size_t chars = 0;
        for (unsigned char c : line)
            if ((c & 0xC0) != 0x80) ++chars;
        lineW = static_cast<float>(chars) * charW;
        if (t.wrapping && maxWidth > 0 && lineW > maxWidth) {
            // Greedy word wrap.
            float cur = 0;
            int wrapped = 1;
            size_t i = 0;
            while (i < line.size()) {
                size_t sp = line.find(' ', i);
                // The space after a word counts with it. At font size 20 a plain character is 11
                // wide, so "aaa bbb cc" in a width of 80 breaks after "aaa ", since 44 + 44 is too
                // much, and takes two lines with a widest of 66. A word too long for a line is not
                // split; its width is capped.
                std::string word = line.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
                float ww = static_cast<float>(word.size()) * charW;
                if (cur > 0 && cur + ww > maxWidth) {
                    ++wrapped;
                    cur = 0;
                }
                cur += ww;
                widest = std::max(widest, std::min(cur, maxWidth));
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            lines += wrapped;
        } else {
            widest = std::max(widest, lineW);
            ++lines;
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return {widest, lines * lineH};
}

}  // namespace

// A TextMeasurer installed on the world has the first say; the estimate serves worlds without one.
Vec2 measureText(const Text& t, float maxWidth) {
    if (Object* o = t.objectPtr())
        if (auto* m = o->world().service<TextMeasurer>()) return m->measure(t, maxWidth);
    return estimateText(t, maxWidth);
}

// A group's content decides first, then an enabled Text, else the object's own size stands. An
// enabled LayoutElement then overrides each axis by itself, a negative value leaving that axis as
// it was. In a horizontal group, three children of 50 with spacing 10 and padding 5 on both sides
// prefer a width of 180.
Vec2 preferredSize(const Object& o) {
    Vec2 s = o.rect.size;
    if (const LayoutGroup* g = activeGroup(&o)) {
        const bool h = g->isHorizontal();
        float main = 0, cross = 0;
        int n = 0;
        for (size_t i = 0; i < o.childCount(); ++i) {
            const Object& c = *o.child(i);
            if (!takesPart(c)) continue;
            Vec2 cs = childSize(*g, c);
            main += h ? cs.x : cs.y;
            cross = std::max(cross, h ? cs.y : cs.x);
            ++n;
        }
        if (n > 1) main += g->spacing * static_cast<float>(n - 1);
        float padMain = h ? g->padding.left + g->padding.right : g->padding.top + g->padding.bottom;
        float padCross = h ? g->padding.top + g->padding.bottom : g->padding.left + g->padding.right;
        s = h ? Vec2{main + padMain, cross + padCross} : Vec2{cross + padCross, main + padMain};
    } else if (auto* t = o.GetComponent<Text>(); t && t->enabled()) {
        auto* f = fitter(o);
        bool freeWidth = f && f->horizontalFit == FitMode::PreferredSize;
        // A width of 0 means no wrapping limit. When the fitter takes its width from the text, the
        // present width must not wrap it.
        s = measureText(*t, freeWidth || !t->wrapping ? 0 : o.rect.size.x);
    }
    if (auto* e = o.GetComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0) s.x = e->preferredWidth;
        if (e->preferredHeight >= 0) s.y = e->preferredHeight;
    }
    return s;
}

Rect worldRect(const Object& o) { return frameOf(o, nullptr).rect; }

float worldScale(const Object& o) { return frameOf(o, nullptr).scale.x; }

// The result is measured from the object's pivot in its own scaled units; an axis with scale 0
// answers 0 instead of dividing by it.
Vec2 screenToLocal(const Object& o, Vec2 p) {
    Frame f = frameOf(o, nullptr);
    float px = f.rect.x + f.rect.w * o.rect.pivot.x, py = f.rect.y + f.rect.h * o.rect.pivot.y;
    return {f.scale.x != 0 ? (p.x - px) / f.scale.x : 0, f.scale.y != 0 ? (p.y - py) / f.scale.y : 0};
}

namespace detail {
// Leaves out only the object's own scroll offset; scrolling of the objects above it still applies.
Rect unscrolledRect(const Object& o) { return frameOf(o, nullptr, false).rect; }
}  // namespace detail

namespace {

struct Walk {
    Cache cache;
    std::vector<std::pair<DrawItem, size_t>> items;
};

// Passed down by value, so what an object changes reaches its subtree but not its siblings.
struct Ctx {
    Rect clip;
    float alpha;
    bool blocks, interactable;
    int order;
    bool camera;
};

void walk(Object& o, Ctx ctx, Walk& w) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<Canvas>()) {
        if (!c->enabled()) return;
        if (!hasCanvasAbove(o)) {
            ctx.order = c->sortingOrder;
            // Only a root canvas chooses the layer; nested canvases stay in the layer of their
            // root.
            ctx.camera = c->renderMode == RenderMode::ScreenSpaceCamera;
        } else if (c->overrideSorting) {
            ctx.order = c->sortingOrder;
        }
    }
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        ctx.alpha *= g->alpha;
        if (!g->blocksRaycasts) ctx.blocks = false;
        if (!g->interactable) ctx.interactable = false;
    }
    Rect r = frameOf(o, &w.cache).rect;
    w.items.push_back({DrawItem{&o, r, ctx.clip, ctx.alpha, ctx.blocks, ctx.interactable, ctx.order, ctx.camera}, w.items.size()});
    // Narrowed after the object's own item is added, so the mask cuts its children but not itself.
    if (auto* m = o.GetComponent<RectMask>(); m && m->enabled()) ctx.clip = intersect(ctx.clip, r);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), ctx, w);
}

// Stops at the first canvas on each branch, because walk handles the nested ones; objects outside
// a canvas never enter the list.
void findCanvases(Object& o, Walk& w) {
    if (!o.activeInHierarchy()) return;
    if (o.GetComponent<Canvas>()) {
        walk(o, Ctx{kScreen, 1, true, true, 0, false}, w);
        return;
    }
    for (size_t i = 0; i < o.childCount(); ++i) findCanvases(*o.child(i), w);
}

}  // namespace

std::vector<DrawItem> drawList(const World& world) {
    Walk w;
    for (Object* r : world.roots()) findCanvases(*r, w);
    // Camera canvases come first, then lower sorting orders. The sort must be stable: among
    // equals, tree order puts children over their parents and later siblings over earlier ones.
    std::stable_sort(w.items.begin(), w.items.end(), [](const auto& a, const auto& b) {
        if (a.first.cameraLayer != b.first.cameraLayer) return a.first.cameraLayer;
        return a.first.sortingOrder < b.first.sortingOrder;
    });
    std::vector<DrawItem> out;
    out.reserve(w.items.size());
    for (auto& [item, seq] : w.items) out.push_back(item);
    return out;
}

}  // namespace eng::ui
