// The adverts of the real game: no full-screen advert at the first start, the banner along the
// bottom whenever no full screen is open with the bottom panel moved up above it, and a
// full-screen house card at the next start that the player closes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/game_driver.hpp"

using e2e::Game;
using AdsSession = e2e::GameTest;
namespace fs = std::filesystem;

namespace {

const std::string kCanvas = "/Gameplay/Canvas";
const std::string kBannerCard = "/HouseAdBanner/Card";
const std::string kFullScreen = "/HouseAdFullScreen";

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb pixel(const fs::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return {};
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    Rgb out{p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return out;
}

bool shownImage(Game& g, const std::string& path) {
    const auto images = g.find("Image");
    return std::find(images.begin(), images.end(), path) != images.end();
}

TEST_F(AdsSession, BannerWhileNoScreenIsOpenAndAFullScreenCardFromTheSecondStartOn) {
    const fs::path keep = std::getenv("FLIPSTEAD_KEEP_SHOTS") ? fs::path(std::getenv("FLIPSTEAD_KEEP_SHOTS")) : dir;
    {
        Game g(data, dir / "first.txt");
        ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(kCanvas + "/Listing"); }, 0.25));
        e2e::closeOffer(g);
        EXPECT_FALSE(g.closeAdvert(5));  // the very first start shows none
        // The listing is a full screen: the banner waits for it to close.
        EXPECT_FALSE(shownImage(g, kBannerCard));
        EXPECT_FALSE(g.get(kCanvas + "/BottomPanel", "BottomPanel", "bannerShown").get<bool>());
        ASSERT_NE(g.tap(kCanvas + "/Listing/Header/BackButton"), "");
        ASSERT_TRUE(g.until([&] { return shownImage(g, kBannerCard); }, 0.1, 10));
        EXPECT_TRUE(g.get(kCanvas + "/BottomPanel", "BottomPanel", "bannerShown").get<bool>());
        const fs::path banner = keep / "ad_banner.png";
        g.ask({{"op", "screenshot"}, {"file", banner.string()}});
        // The card's blue across the very bottom; the panel's buttons still take taps above it.
        const Rgb bottom = pixel(banner, 300, 1900);
        EXPECT_GT(bottom.b, bottom.r + 60) << bottom.r << "," << bottom.g << "," << bottom.b;
        ASSERT_NE(g.tap(kCanvas + "/BottomPanel/ListingButton"), "");
        g.advance(0.5);
        EXPECT_FALSE(shownImage(g, kBannerCard));
        EXPECT_FALSE(g.get(kCanvas + "/BottomPanel", "BottomPanel", "bannerShown").get<bool>());
        EXPECT_EQ(g.quit(), 0);
    }
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && shownImage(g, kFullScreen + "/Card"); }, 0.25, 30));
    g.advance(0.5);
    const fs::path full = keep / "ad_fullscreen.png";
    g.ask({{"op", "screenshot"}, {"file", full.string()}});
    const Rgb grass = pixel(full, 100, 1880);
    EXPECT_GT(grass.g, grass.r + 20) << grass.r << "," << grass.g << "," << grass.b;
    EXPECT_GT(grass.g, grass.b + 20);
    // Nothing under the card takes a tap while it is up.
    EXPECT_EQ(g.tap(kCanvas + "/BottomPanel/ListingButton"), "");
    ASSERT_TRUE(g.closeAdvert(0));
    g.advance(0.5);
    EXPECT_FALSE(shownImage(g, kFullScreen + "/Card"));
    EXPECT_EQ(g.quit(), 0);
}

}  // namespace
