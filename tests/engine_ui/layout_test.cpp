/*
 * Checks the rectangles that come out of anchors, pivots, scales, layout groups, scrolling and
 * measured text, and finally the order of drawing. The tests build a tree under a canvas that
 * fills a 1080 by 1920 screen and compare ui::worldRect with numbers worked out by hand. No frame
 * is stepped here, so a changed property has to show in the very next query.
 */
#include "engine/ui/layout.hpp"

#include "engine/ui/layout_group.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

// rect lists anchorMin, anchorMax, pivot and size in that order. expected is in screen units,
// measured from the top-left corner.
struct LayoutCase {
    const char* name;
    UIRect rect;
    Vec3 position;
    Vec3 scale;
    Rect expected;
};

// Allows 0.01 for float rounding. The what text names the failing case, since many cases share
// these four lines.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
    EXPECT_NEAR(got.w, want.w, 0.01) << what;
    EXPECT_NEAR(got.h, want.h, 0.01) << what;
}

using Layout = uitest::UiWorld;

// On each axis the length is the parent's length times the anchor span, plus size. The pivot then
// sits at the matching point of the span, moved by the position. For the stretched case the width
// is 1080 * 1 - 40 = 1040, and x is 540 - 1040 / 2 = 20. Scale grows the result around the pivot:
// 100 doubled about x 540 runs from 440 to 640.
TEST_F(Layout, AnchorsPivotSizeOffsetAndScaleGiveTheRectangle) {
    const LayoutCase cases[] = {
        {"centred fixed size", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}}, {}, {1, 1, 1}, {490, 935, 100, 50}},
        {"top-left corner with offset", {{0, 0}, {0, 0}, {0, 0}, {200, 100}}, {10, 20, 0}, {1, 1, 1}, {10, 20, 200, 100}},
        {"stretched with margins", {{0, 0}, {1, 1}, {.5f, .5f}, {-40, -40}}, {}, {1, 1, 1}, {20, 20, 1040, 1880}},
        {"bottom-right corner", {{1, 1}, {1, 1}, {1, 1}, {100, 100}}, {}, {1, 1, 1}, {980, 1820, 100, 100}},
        {"stretched across the top", {{0, 0}, {1, 0}, {.5f, 0}, {0, 150}}, {0, 30, 0}, {1, 1, 1}, {0, 30, 1080, 150}},
        {"scaled about a centre pivot", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 100}}, {}, {2, 2, 1}, {440, 860, 200, 200}},
        {"scaled about a corner pivot", {{0, 0}, {0, 0}, {0, 0}, {100, 100}}, {}, {.5f, .5f, 1}, {0, 0, 50, 50}},
    };
    Object* root = canvas();
    for (auto& c : cases) {
        // The objects pile up under one root without affecting each other, because a plain canvas
        // does not arrange its children.
        Object* o = world->createObject(c.name, root);
        o->rect = c.rect;
        o->localPosition = c.position;
        o->localScale = c.scale;
        expectRect(ui::worldRect(*o), c.expected, c.name);
    }
}

TEST_F(Layout, ParentsScaleAndCanvasScaleFactorCarryDown) {
    Object* root = canvas();
    Object* parent = world->createObject("Parent", root);
    // Only the size is set, so the expected place also pins the default anchors and pivot to the
    // centre: (1080 - 200 * 0.5) / 2 = 490.
    parent->rect.size = {200, 200};
    parent->localScale = {0.5f, 0.5f, 1};
    Object* child = world->createObject("Child", parent);
    child->rect = {{0, 0}, {0, 0}, {0, 0}, {100, 100}};
    child->localPosition = {20, 0, 0};
    expectRect(ui::worldRect(*parent), {490, 910, 100, 100}, "parent");
    // The parent's scale applies to the child's offset as well as its size: 490 + 20 * 0.5 = 500,
    // and 100 * 0.5 = 50.
    expectRect(ui::worldRect(*child), {500, 910, 50, 50}, "child");
    EXPECT_FLOAT_EQ(ui::worldScale(*child), 0.5f);
    // Local units below a half-scaled parent are twice as long as screen units.
    Vec2 local = ui::screenToLocal(*child, {510, 920});
    // (510 - 500) / 0.5 = 20, and the same for y from 910.
    EXPECT_NEAR(local.x, 20, 0.01);
    EXPECT_NEAR(local.y, 20, 0.01);

    // The factor multiplies everything below the canvas but not the canvas rectangle. The parent's
    // total scale becomes 0.5 * 2 = 1, so it is 200 wide from 540 - 100 = 440, and the child
    // starts 20 further on.
    root->GetComponent<Canvas>()->scaleFactor = 2;
    expectRect(ui::worldRect(*root), {0, 0, 1080, 1920}, "canvas keeps the screen");
    expectRect(ui::worldRect(*parent), {440, 860, 200, 200}, "zoomed parent");
    expectRect(ui::worldRect(*child), {460, 860, 100, 100}, "zoomed child");
}

TEST_F(Layout, HorizontalGroupPlacesShownChildrenInOrder) {
    Object* root = canvas();
    Object* strip = box(root, "Strip", {0, 100, 600, 80});
    auto* g = strip->AddComponent<HorizontalLayoutGroup>();
    g->spacing = 10;
    g->padding.left = 5;
    g->childAlignment = TextAnchor::MiddleLeft;
    Object* a = box(strip, "A", {999, 999, 100, 40});  // offsets are the group's to set
    Object* hidden = box(strip, "Hidden", {0, 0, 100, 40});
    hidden->SetActive(false);
    Object* b = box(strip, "B", {0, 0, 50, 80});
    Object* loose = box(strip, "Loose", {300, 0, 20, 20});
    loose->AddComponent<LayoutElement>()->ignoreLayout = true;
    // x is the left padding of 5. y is centred in the strip: 100 + (80 - 40) / 2 = 120. The next
    // shown child starts at 5 + 100 + 10 = 115.
    expectRect(ui::worldRect(*a), {5, 120, 100, 40}, "first");
    expectRect(ui::worldRect(*b), {115, 100, 50, 80}, "hidden child leaves no gap");
    expectRect(ui::worldRect(*loose), {300, 100, 20, 20}, "ignored child keeps its own place");

    g->childAlignment = TextAnchor::MiddleCenter;
    // Content is 100 + 10 + 50 = 160 wide in 595 of room.
    expectRect(ui::worldRect(*a), {5 + (595 - 160) / 2.f, 120, 100, 40}, "centred row");

    // From here the group sets the widths itself. The two preferred widths of 100 leave 400 of the
    // 600 over, which is split evenly, so both become 300 wide and the second starts at 300.
    g->childControlWidth = g->childForceExpandWidth = true;
    g->padding.left = 0;
    g->spacing = 0;
    a->AddComponent<LayoutElement>()->preferredWidth = 100;
    b->AddComponent<LayoutElement>()->preferredWidth = 100;
    expectRect(ui::worldRect(*b), {300, 100, 300, 80}, "expanded children share the row");
}

TEST_F(Layout, FittedColumnInsideScrollViewFollowsNormalizedPosition) {
    Object* root = canvas();
    Object* view = box(root, "View", {0, 200, 500, 400});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // Height 0 is deliberate input: the 580 checked below can come only from the fitter asking the
    // column for its preferred height.
    Object* content = box(view, "Content", {0, 0, 500, 0});
    auto* col = content->AddComponent<VerticalLayoutGroup>();
    col->spacing = 20;
    auto* fit = content->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    scroll->content = content;
    for (int i = 0; i < 5; ++i) box(content, "Row", {0, 0, 500, 100});
    // 5 rows of 100 and 4 gaps of 20: 580 high, 180 more than the view.
    expectRect(ui::worldRect(*content), {0, 200, 500, 580}, "top");
    scroll->verticalNormalizedPosition = 0;
    // At the bottom the content is shifted up by the full 180, to 200 - 180 = 20. Row 4 is then at
    // 20 + 4 * 120 = 500 and ends at 600, exactly where the view ends. Half way, the shift is 90
    // and the top is at 110.
    expectRect(ui::worldRect(*content), {0, 20, 500, 580}, "bottom");
    expectRect(ui::worldRect(*content->child(4)), {0, 500, 500, 100}, "last row in view");
    scroll->verticalNormalizedPosition = 0.5f;
    EXPECT_NEAR(ui::worldRect(*content).y, 110, 0.01);

    // Content that fits does not move whatever the position says.
    for (int i = 4; i > 1; --i) content->child(i)->SetActive(false);
    expectRect(ui::worldRect(*content), {0, 200, 500, 220}, "fits");
}

TEST_F(Layout, FittedTextTakesItsMeasuredSize) {
    // Counts ten units per byte of the text without its tags, and always 30 high, so widths are
    // exact as long as the test text is ASCII.
    struct FixedWidthFont : ui::TextMeasurer {
        Vec2 measure(const Text& t, float) override { return {10.f * static_cast<float>(plainText(t.text).size()), 30}; }
    };
    world->setService<ui::TextMeasurer>(std::make_unique<FixedWidthFont>());
    Object* root = canvas();
    Object* row = box(root, "Row", {0, 0, 1080, 60});
    row->AddComponent<HorizontalLayoutGroup>()->childControlWidth = true;
    // The box has width 0, so the 50 expected below has to come from the measurer: five characters
    // of "1,500" at 10 each.
    Object* price = box(row, "Price", {0, 0, 0, 30});
    price->AddComponent<Text>()->text = "<color=#F4584CFF>1,500</color>";
    Object* icon = box(row, "Icon", {0, 0, 40, 40});
    icon->AddComponent<LayoutElement>()->preferredWidth = 40;
    expectRect(ui::worldRect(*price), {0, 0, 50, 30}, "tags take no room");
    EXPECT_NEAR(ui::worldRect(*icon).x, 50, 0.01);
    // One character more widens the price to 60, and the icon after it moves along without a frame
    // being stepped.
    price->GetComponent<Text>()->text = "12,500";
    EXPECT_NEAR(ui::worldRect(*icon).x, 60, 0.01);
}

TEST_F(Layout, DrawOrderFollowsHierarchyThenSortingOrder) {
    // Canvases are created out of order on purpose: 5, then 0, then 9. The list must follow
    // sortingOrder, with each canvas ahead of its own children and siblings in creation order. The
    // disabled canvas would come last by its order, but it and its panel are left out.
    Object* top = canvas("Top", 5);
    panel(top, "Popup", {0, 0, 10, 10});
    Object* base = canvas("Base", 0);
    panel(base, "Back", {0, 0, 10, 10});
    panel(base, "Front", {0, 0, 10, 10});
    Object* off = canvas("Off", 9);
    panel(off, "Unseen", {0, 0, 10, 10});
    off->GetComponent<Canvas>()->setEnabled(false);
    std::vector<std::string> names;
    for (auto& d : ui::drawList(*world)) names.push_back(d.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Base", "Back", "Front", "Top", "Popup"}));
}

}  // namespace
