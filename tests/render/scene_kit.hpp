/*
 * Lets a test hang boxes and coloured images under a canvas and compare single pixels with the
 * colours it expects. The fixture owns both the world and the 1080 x 1920 renderer, so scenes are
 * created in its world first. Then render() steps that world by one frame and draws it, and at()
 * reads from the target, which shows nothing of the scene before that.
 */
#pragma once
// Small UI scenes built in code, drawn offscreen at the page size.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "platform/sdl/offscreen_renderer.hpp"

namespace kit {

using Px = plat::sdl::OffscreenTarget::Pixel;

inline eng::Object* canvas(eng::World& w, const std::string& name, int order = 0, bool camera = false) {
    eng::Object* o = w.createObject(name);
    auto* c = o->AddComponent<eng::Canvas>();
    c->sortingOrder = order;
    if (camera) c->renderMode = eng::RenderMode::ScreenSpaceCamera;
    return o;
}

// An object placed by its top-left corner, in layout units.
inline eng::Object* box(eng::World& w, eng::Object* parent, eng::Rect r, const std::string& name = "Box") {
    eng::Object* o = w.createObject(name, parent);
    o->rect.anchorMin = o->rect.anchorMax = {0, 0};
    o->rect.pivot = {0, 0};
    o->rect.size = {r.w, r.h};
    o->localPosition = {r.x, r.y, 0};
    return o;
}

inline eng::Image* colourBox(eng::World& w, eng::Object* parent, eng::Rect r, eng::Color c, const std::string& name = "Box") {
    auto* img = box(w, parent, r, name)->AddComponent<eng::Image>();
    img->color = c;
    return img;
}

// Compares red, green and blue one by one and leaves alpha out. With the default tolerance a red
// of 249 passes for 255 and 248 does not.
inline bool near(Px p, int r, int g, int b, int tol = 6) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

struct RenderTest : ::testing::Test {
    eng::World world;
    plat::sdl::OffscreenRenderer out{1080, 1920};
    void SetUp() override { eng::Log::setEcho(false); }
    Px at(int x, int y) { return out.target().pixel(x, y); }
    void render() {
        world.frame(1.0 / 30);
        out.render(world);
    }
};

}  // namespace kit
