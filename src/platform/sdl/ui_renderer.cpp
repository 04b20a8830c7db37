/*
 * Turns the world's draw list into a recorded frame and paints only what differs from the frame
 * before. draw has record walk the items, drawItem passes each image, label and particle effect on
 * with its pixel rectangle, and the painter collects the calls in next_. That record is compared
 * with last_, the changed areas are replayed, and the two are swapped. This works only while the
 * target keeps its pixels; whole_ forces a full repaint when it does not.
 */
#include "platform/sdl/ui_renderer.hpp"

#include "platform/web/picture_store.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "platform/sdl/label_layout.hpp"
#include "platform/sdl/particle_painter.hpp"

namespace plat::sdl {
namespace {

eng::Color times(eng::Color a, eng::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

eng::Color grayOf(eng::Color c) {
    // The weights add up to 1, so white stays white, while pure red becomes 0.299 in all three
    // channels.
    float l = c.r * 0.299f + c.g * 0.587f + c.b * 0.114f;
    return {l, l, l, c.a};
}

SDL_FRect toPixels(const eng::Rect& r, const Letterbox& box) {
    eng::Vec2 p = box.toPixels({r.x, r.y});
    return {p.x, p.y, r.w * box.scale, r.h * box.scale};
}

SDL_Rect outer(const SDL_FRect& r) {
    // Rounded outwards so that partly covered pixels count: x 10.3 with width 5.4 ends at 15.7 and
    // gives 10 to 16, a width of 6.
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

FillSpec::Method methodOf(eng::FillMethod m) {
    switch (m) {
        case eng::FillMethod::Horizontal: return FillSpec::Horizontal;
        case eng::FillMethod::Vertical: return FillSpec::Vertical;
        case eng::FillMethod::Radial360: return FillSpec::Radial360;
    }
    return FillSpec::Horizontal;
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* r) : UiRenderer(r, Options{}) {}

// The caches read options_ and not o, which has been moved from by then, so options_ must stay
// declared before them.
UiRenderer::UiRenderer(SDL_Renderer* r, Options o)
    : renderer_(r), options_(std::move(o)), painter_(r), pictures_(r, options_.pictureDirs), fonts_(options_.fontDir), texts_(r, fonts_) {}

UiRenderer::~UiRenderer() = default;

void UiRenderer::draw(eng::World& w, const Letterbox& box) {
    stats_ = {};
    pictures_.setStore(w.service<plat::PictureStore>());
    SDL_Rect screen{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &screen.w, &screen.h);
    // Another size is another target, or one whose pixels are gone.
    if (screen.w != lastScreen_.w || screen.h != lastScreen_.h) whole_ = true;
    lastScreen_ = screen;
    next_.clear();
    painter_.begin(next_, screen);
    if (box.pixelWidth > 0 && box.pixelHeight > 0) record(w, box);

    // When a full repaint is due, the old record says nothing about the target and is not
    // consulted.
    std::vector<SDL_Rect> areas = whole_ ? std::vector<SDL_Rect>{screen} : changedAreas(last_, next_, screen);
    painter_.replay(next_, areas, options_.background);
    for (const auto& a : areas) stats_.redrawnPixels += static_cast<long long>(a.w) * a.h;
    whole_ = false;
    // last_ now describes what the target shows; the older record is cleared at the start of the
    // next draw.
    std::swap(last_, next_);
    texts_.endFrame();
    painter_.endFrame();
}

void UiRenderer::record(eng::World& w, const Letterbox& box) {
    std::vector<eng::ui::DrawItem> items = eng::ui::drawList(w);
    stats_.items = static_cast<int>(items.size());

    // A button held down or that cannot be pressed tints its graphic, as drawn (its
    // colour stays).
    buttonTints_.clear();
    for (const auto& it : items)
        if (auto* b = it.object->GetComponent<eng::Button>())
            if (const eng::Component* g = b->graphic()) {
                // Not pressable wins over held down. The entries point at components, so they are
                // rebuilt for each recorded frame.
                if (!b->IsInteractable()) buttonTints_.push_back({g, b->disabledColor});
                else if (b->IsPressed()) buttonTints_.push_back({g, b->pressedColor});
            }

    // The camera's effect: the first enabled one counts.
    const eng::GrayscaleEffect* gray = nullptr;
    for (auto* g : w.FindObjectsOfType<eng::GrayscaleEffect>())
        if (g->isActiveAndEnabled()) {
            gray = g;
            break;
        }

    const SDL_FRect page = toPixels({0, 0, kLayoutWidth, kLayoutHeight}, box);
    SDL_Rect cameraArea{0, 0, 0, 0};
    bool cameraDone = false;
    for (const auto& it : items) {
        // The grey goes over what is painted so far, so it is recorded once, just before the first
        // item off the camera layer, and later items keep their colours. This relies on drawList
        // putting the camera's items first. The check stands before the clip test, so an item
        // outside the page triggers it too.
        if (!it.cameraLayer && !cameraDone) {
            cameraDone = true;
            if (gray && cameraArea.w > 0 && cameraArea.h > 0) painter_.grayscale(cameraArea, gray->rampOffset);
        }
        SDL_FRect clipF = toPixels(it.clip, box);
        SDL_FRect visible;
        if (!SDL_IntersectFRect(&clipF, &page, &visible)) continue;
        if (it.cameraLayer) {
            SDL_FRect r = toPixels(it.rect, box), inside;
            if (SDL_IntersectFRect(&r, &visible, &inside)) {
                SDL_Rect o = outer(inside);
                // A width of 0 means that no visible camera item has been met yet.
                if (cameraArea.w == 0) cameraArea = o;
                else SDL_UnionRect(&cameraArea, &o, &cameraArea);
            }
        }
        painter_.pushClip(visible);
        drawItem(it, box);
        painter_.popClip();
    }
    // No item outside the camera layer came to trigger it in the loop.
    if (!cameraDone && gray && cameraArea.w > 0 && cameraArea.h > 0) painter_.grayscale(cameraArea, gray->rampOffset);
    stats_.grayscale = gray && cameraArea.w > 0;
}

void UiRenderer::drawItem(const eng::ui::DrawItem& it, const Letterbox& box) {
    SDL_FRect dst = toPixels(it.rect, box);
    // Pixels per layout unit for this object, its own scale included.
    float k = eng::ui::worldScale(*it.object) * box.scale;
    for (const auto& c : it.object->components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<const eng::Image*>(c.get())) {
            drawImage(*img, dst, it.alpha, k);
            ++stats_.images;
        } else if (auto* txt = dynamic_cast<const eng::Text*>(c.get())) {
            drawText(*txt, dst, it.alpha, k);
            ++stats_.texts;
        } else if (auto* fx = dynamic_cast<eng::ParticleEffect*>(c.get())) {
            if (fx->isPlaying()) {
                drawParticles(painter_, *fx, dst, k, it.alpha);
                ++stats_.particles;
            }
        }
    }
}

void UiRenderer::drawImage(const eng::Image& img, const SDL_FRect& dstIn, float alpha, float k) {
    eng::Color tint = img.color;
    tint = times(tint, buttonTint(img));
    tint.a *= alpha;
    Sprite s = pictures_.get(img.sprite.name, img.gray);
    // The gray material greys the tint as well as the picture.
    if (img.gray) tint = grayOf(tint);
    SDL_FRect dst = dstIn;
    // Negative sizes come from mirrored scales: draw mirrored.
    bool flipX = dst.w < 0, flipY = dst.h < 0;
    // Made positive before the aspect is fitted: x 100 with width -40 becomes x 60 with width 40.
    if (flipX) {
        dst.x += dst.w;
        dst.w = -dst.w;
    }
    if (flipY) {
        dst.y += dst.h;
        dst.h = -dst.h;
    }
    if (img.preserveAspect && s && s.width > 0 && s.height > 0 && img.type != eng::ImageType::Sliced) {
        float ar = static_cast<float>(s.width) / s.height;
        // A picture of 200x100 in a box of 300x100 is narrowed to 200 and moved 50 right; in one
        // of 100x100 it becomes 50 high and moves 25 down.
        if (dst.w / dst.h > ar) {
            float w = dst.h * ar;
            dst.x += (dst.w - w) / 2;
            dst.w = w;
        } else {
            float h = dst.w / ar;
            dst.y += (dst.h - h) / 2;
            dst.h = h;
        }
    }
    switch (img.type) {
        case eng::ImageType::Simple: painter_.image(s, dst, tint, flipX, flipY); break;
        case eng::ImageType::Sliced: {
            // The border is in layout units of the picture; its source pixels are the same
            // count, never more than half the picture.
            int b = static_cast<int>(std::lround(img.sliceBorder));
            // With a border of 12, a picture of 20x60 gets 10 at the sides and 12 above and below.
            int bx = std::clamp(b, 0, s.width / 2), by = std::clamp(b, 0, s.height / 2);
            painter_.sliced(s, dst, tint, SDL_Rect{bx, by, bx, by}, k);
            break;
        }
        case eng::ImageType::Filled: {
            FillSpec f;
            f.method = methodOf(img.fillMethod);
            f.amount = img.fillAmount;
            f.origin = img.fillOrigin;
            f.clockwise = img.fillClockwise;
            painter_.filled(s, dst, tint, f);
            break;
        }
    }
}

eng::Color UiRenderer::buttonTint(const eng::Component& graphic) const {
    for (auto& [g, c] : buttonTints_)
        if (g == &graphic) return c;
    // White leaves the colour it is multiplied with unchanged.
    return {1, 1, 1, 1};
}

void UiRenderer::drawText(const eng::Text& t, const SDL_FRect& dst, float alpha, float k) {
    if (t.text.empty() || dst.w <= 0) return;
    TextLayout l = layoutLabel(t, fonts_, dst.w, dst.h, k);
    for (const auto& p : l.runs) {
        if (p.run.text.empty()) continue;
        Sprite s = texts_.get(p.run.text, runPixelSize(t, p.run, k), p.run.bold, p.run.italic);
        if (!s) continue;
        eng::Color c = times(p.run.color, buttonTint(t));
        c.a *= alpha;
        // Runs of one line share a baseline: smaller runs sit at the bottom of the line.
        float y = dst.y + p.y + (p.lineHeight - s.height);
        // On a line more than half as high again as the texture, the run goes to the top instead:
        // 20 pixels high, it sits 8 down in a line of 28 but at 0 in a line of 40.
        if (p.lineHeight > s.height * 1.5f) y = dst.y + p.y;
        // Whole pixels and the texture's own size keep the glyphs from being resampled.
        SDL_FRect at{std::round(dst.x + p.x), std::round(y), static_cast<float>(s.width), static_cast<float>(s.height)};
        painter_.image(s, at, c);
    }
}

}  // namespace plat::sdl
