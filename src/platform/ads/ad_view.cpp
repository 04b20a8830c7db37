/*
 * Builds the object trees for the banner and the full-screen advert. Each has a root with its own
 * canvas that survives scene loads, and pictures hung beneath it. The caller keeps the returned
 * root, shows or hides it, and destroys it when it is no longer wanted.
 */
#include "platform/ads/ad_view.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/world.hpp"

namespace plat {
namespace {

eng::UIRect stretched() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}}; }

eng::Object* root(eng::World& world, const char* name, int sortingOrder) {
    eng::Object* o = world.createObject(name);
    o->rect = stretched();
    o->AddComponent<eng::Canvas>()->sortingOrder = sortingOrder;
    world.DontDestroyOnLoad(o);
    return o;
}

eng::Image* picture(eng::World& world, eng::Object* parent, const char* name, eng::UIRect rect, const eng::Picture& p) {
    eng::Object* o = world.createObject(name, parent);
    o->rect = rect;
    auto* image = o->AddComponent<eng::Image>();
    image->sprite = p;
    return image;
}

}  // namespace

eng::Object* makeBannerView(eng::World& world, const eng::Picture& card, int width, int height) {
    eng::Object* view = root(world, kBannerViewName, kBannerSortingOrder);
    // Keeps the card's proportions at full width: a 1080x170 card is 170/1080 of the reference
    // width tall, about 0.157 of it. The width must not be zero, which the manifest's range check
    // ensures.
    const float tall = eng::ui::kReferenceWidth * static_cast<float>(height) / static_cast<float>(width);
    picture(world, view, "Card", {{0, 1}, {1, 1}, {0.5f, 1}, {0, tall}}, card);
    return view;
}

eng::Object* makeFullScreenView(eng::World& world, const eng::Picture& card, std::function<void()> close) {
    eng::Object* view = root(world, kFullScreenViewName, kFullScreenSortingOrder);
    // The backdrop keeps the game underneath from being tapped while the card is up.
    view->AddComponent<eng::Image>()->color = {0.02f, 0.03f, 0.08f, 0.92f};
    // The card fills the screen's rectangle but keeps its shape, so the backdrop shows where the
    // proportions differ.
    picture(world, view, "Card", stretched(), card)->preserveAspect = true;
    eng::Image* closeImage = picture(world, view, "CloseButton", {{1, 0}, {1, 0}, {1, 0}, {120, 120}},
                                     eng::Picture(kAdClosePicture));
    // Vertical positions grow downwards, so this moves the button in from the top right corner.
    closeImage->object().localPosition = {-36, 36, 0};
    auto* button = closeImage->object().AddComponent<eng::Button>();
    button->targetGraphic = closeImage;
    button->onClick.AddListener(std::move(close));
    return view;
}

}  // namespace plat
