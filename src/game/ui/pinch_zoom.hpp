#pragma once
#include "engine/component.hpp"
#include "engine/ui/canvas.hpp"

namespace game {

// Two-finger zoom of a canvas, between its starting scale and that plus zoomInPercentage.
// The listing's swipe stays locked while pinching and for a second after.
struct PinchZoom : eng::Component {
    eng::Ref<eng::Canvas> canvas;
    float zoomSpeed = 0.001f;
    float zoomInPercentage = 0.5f;
    float defaultScaleFactor = 1;
    float timeout = 1;

    void Start() override;
    void Update() override;

    static void describe(eng::Describe<PinchZoom>& d) {
        d.field("canvas", &PinchZoom::canvas);
        d.field("zoomSpeed", &PinchZoom::zoomSpeed);
        d.field("zoomInPercentage", &PinchZoom::zoomInPercentage);
        d.field("defaultScaleFactor", &PinchZoom::defaultScaleFactor);
        d.field("timeout", &PinchZoom::timeout);
    }
};

}  // namespace game
