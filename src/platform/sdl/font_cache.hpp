#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace plat::sdl {

// The game's DejaVu faces, opened once per pixel size and style.
class FontCache {
public:
    static std::filesystem::path defaultFontDir();  // FLIPSTEAD_FONT_DIR or the system's DejaVu folder

    explicit FontCache(std::filesystem::path dir = defaultFontDir());
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Throws SdlError when the face cannot be opened. Sizes are clamped to 1..512 pixels.
    TTF_Font* font(int pixelSize, bool bold, bool italic);

    // Width in pixels of UTF-8 text in that face.
    int width(const std::string& utf8, int pixelSize, bool bold, bool italic);
    int lineSkip(int pixelSize, bool bold, bool italic);

private:
    std::filesystem::path dir_;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
};

}  // namespace plat::sdl
