#pragma once
// Every picture the game uses: its key, size and the painter that draws it.

#include "canvas.hpp"

#include <functional>
#include <string>
#include <vector>

namespace art {

struct PictureJob {
    std::string key;    // also the file name below art/ (without ".png")
    int width = 0, height = 0;
    bool bundled = false;  // also written as a downloadable picture bundle
    std::function<void(Canvas&)> paint;
    bool bundleOnly = false;  // served from the content folder only, never drawn from art/
    bool content = false;  // also a plain content file the backend hands out (bundles/KEY.png)
};

std::vector<PictureJob> pictureCatalog();

}  // namespace art
