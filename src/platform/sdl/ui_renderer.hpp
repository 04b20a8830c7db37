#pragma once
#include <filesystem>
#include <vector>

#include "engine/math.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/picture_cache.hpp"
#include "platform/sdl/text_cache.hpp"

namespace eng {
class World;
class Component;
struct Image;
struct Text;
namespace ui {
struct DrawItem;
}
}  // namespace eng

namespace plat::sdl {

// Draws the world's shown UI into one SDL renderer, as the layout's draw list orders it:
// pictures and colours with their fill, slicing and gray material, labels with their rich
// text, particle effects, and the camera's grayscale effect over the camera canvases.
// Textures of pictures and text runs are kept between frames, and so is the frame: the next
// one redraws only the pixels where the drawing differs, and nothing when it does not.
class UiRenderer {
public:
    struct Options {
        std::vector<std::filesystem::path> pictureDirs = PictureCache::defaultDirs();
        std::filesystem::path fontDir = FontCache::defaultFontDir();
        eng::Color background{0, 0, 0, 1};  // the bars beside the page
    };
    explicit UiRenderer(SDL_Renderer* r);
    UiRenderer(SDL_Renderer* r, Options o);
    ~UiRenderer();

    // One frame, over what the renderer's target holds from the last one; leaves presenting
    // to the caller.
    void draw(eng::World& w, const Letterbox& box);
    // The target no longer holds the last frame: the next one is drawn whole.
    void invalidate() { whole_ = true; }

    PictureCache& pictures() { return pictures_; }
    FontCache& fonts() { return fonts_; }
    struct Stats {
        int items = 0, images = 0, texts = 0, particles = 0;
        bool grayscale = false;
        long long redrawnPixels = 0;  // 0: the frame was already on the target
    };
    const Stats& lastFrame() const { return stats_; }

private:
    void record(eng::World& w, const Letterbox& box);
    void drawItem(const eng::ui::DrawItem& it, const Letterbox& box);
    void drawImage(const eng::Image& img, const SDL_FRect& dst, float alpha, float pixelsPerUnit);
    void drawText(const eng::Text& t, const SDL_FRect& dst, float alpha, float pixelsPerUnit);
    // The look of a button's graphic this frame (held down, or not pressable), else white.
    eng::Color buttonTint(const eng::Component& graphic) const;

    SDL_Renderer* renderer_;
    Options options_;
    Painter painter_;
    PictureCache pictures_;
    FontCache fonts_;
    TextCache texts_;
    FrameRecord last_, next_;
    bool whole_ = true;
    SDL_Rect lastScreen_{};
    std::vector<std::pair<const eng::Component*, eng::Color>> buttonTints_;
    Stats stats_;
};

}  // namespace plat::sdl
