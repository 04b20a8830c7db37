#pragma once
// Where UI objects are on the 1080x1920 reference screen, in layout units (origin top-left,
// y down), and in which order they are drawn. The renderer, the click dispatch and the
// automation's tap all read the same answers.
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
class World;
}

namespace eng::ui {

constexpr float kReferenceWidth = 1080;
constexpr float kReferenceHeight = 1920;

// The object's rectangle after anchors, pivot, size, local position and scale of it and its
// parents, layout groups, size fitters and scroll views. An object outside any canvas is laid
// out in the full screen.
Rect worldRect(const Object& o);
// The product of the scales from the root canvas (including its scaleFactor) down to `o`.
float worldScale(const Object& o);
// A screen point in the object's own frame: (0,0) at its pivot, in its unscaled units
// (x to the right, y down).
Vec2 screenToLocal(const Object& o, Vec2 screen);

// The size a layout group or size fitter gives an object that lets its content decide.
Vec2 preferredSize(const Object& o);

// Text size as drawn. The renderer installs its own (World service) so that layout matches
// its fonts; without one an estimate from the font size is used.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of the label's text, wrapped at maxWidth when that is above 0.
    virtual Vec2 measure(const Text& t, float maxWidth) = 0;
};
Vec2 measureText(const Text& t, float maxWidth);

// One shown object of a shown, enabled canvas, in draw order.
struct DrawItem {
    Object* object;
    Rect rect;            // worldRect
    Rect clip;            // visible part allowed by the RectMasks above; the screen otherwise
    float alpha;          // product of the canvas group alphas above
    bool blocksRaycasts;  // no canvas group above switches rays off
    bool interactable;    // no canvas group above switches interaction off
    int sortingOrder;     // of the canvas that sorts it
    bool cameraLayer;     // under a camera canvas (drawn first, under the grayscale effect)
};
// Camera canvases before overlays, then by sorting order, then hierarchy order (later
// siblings on top).
std::vector<DrawItem> drawList(const World& w);

namespace detail {
// The rectangle before a scroll view moves it.
Rect unscrolledRect(const Object& o);
}

}  // namespace eng::ui
