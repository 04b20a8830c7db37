#pragma once
// Profile pictures as the game keeps them: PNG bytes, checked before they are taken, and
// fetched from the URL the social network gives.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/main_thread.hpp"

namespace game {

struct PngPicture {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

// Reads the size from a PNG's header; false when the bytes are not a PNG.
bool ReadPngHeader(const std::vector<std::uint8_t>& bytes, PngPicture& out);

// Fetches the picture at `url` and answers on the main thread in a later frame, with
// ok = false when it cannot be had or is no PNG. Serves file:// URLs, which is what the
// game's social directory hands out; other schemes answer a failure.
void FetchPicture(eng::MainThreadQueue& queue, const std::string& url,
                  std::function<void(bool ok, PngPicture picture)> done);

// The local path of a file:// URL (percent escapes decoded); empty for anything else.
std::filesystem::path FileUrlPath(const std::string& url);

}  // namespace game
