#pragma once
// What the ad networks draw over the game: objects of their own, kept across scene loads, on
// canvases above every screen of the game (a start-up problem still goes over them). The
// game's renderer draws them and its input reaches them like any other object.
#include <functional>

#include "engine/picture.hpp"

namespace eng {
class Object;
class World;
}  // namespace eng

namespace plat {

inline constexpr int kBannerSortingOrder = 900;
inline constexpr int kFullScreenSortingOrder = 950;
inline constexpr const char* kBannerViewName = "HouseAdBanner";
inline constexpr const char* kFullScreenViewName = "HouseAdFullScreen";
// The close button's picture, drawn with the game's art.
inline constexpr const char* kAdClosePicture = "ad_close";

// The banner card across the bottom of the screen, scaled to the screen's width.
eng::Object* makeBannerView(eng::World& world, const eng::Picture& card, int width, int height);
// The full-screen card over a dark backdrop that takes every tap, with a close button in the
// top corner that calls close.
eng::Object* makeFullScreenView(eng::World& world, const eng::Picture& card, std::function<void()> close);

}  // namespace plat
