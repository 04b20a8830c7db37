#pragma once
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/named_enum.hpp"

namespace eng {

// Camera canvases are drawn by the camera (under its grayscale effect), before every overlay.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
ENG_NAMED_ENUM(RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera")

// The root of a drawn UI tree. A root canvas covers the whole 1080x1920 reference screen
// whatever its own rectangle says; its children are sized and offset by scaleFactor. While
// the canvas component is disabled nothing under it is drawn or clicked. Higher sortingOrder
// draws on top; a nested canvas keeps its parent's order unless overrideSorting.
struct Canvas : Component {
    int sortingOrder = 0;
    bool overrideSorting = false;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{1080, 1920};
    float scaleFactor = 1;

    static void describe(Describe<Canvas>& d) {
        d.field("sortingOrder", &Canvas::sortingOrder);
        d.field("overrideSorting", &Canvas::overrideSorting);
        d.field("renderMode", &Canvas::renderMode);
        d.field("referenceResolution", &Canvas::referenceResolution);
        d.field("scaleFactor", &Canvas::scaleFactor);
    }
};

// Fades a subtree (alphas multiply down the tree) and switches its clicks off.
struct CanvasGroup : Component {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void describe(Describe<CanvasGroup>& d) {
        d.field("alpha", &CanvasGroup::alpha);
        d.field("interactable", &CanvasGroup::interactable);
        d.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

// Clips what is drawn and clicked below it to its rectangle (a scroll view's viewport).
struct RectMask : Component {
    static void describe(Describe<RectMask>&) {}
};

}  // namespace eng
