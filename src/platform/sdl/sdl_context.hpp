#pragma once
#include <cstdint>

namespace plat::sdl {

// SDL and its font and picture libraries, started once per process and shut down when the
// last user goes. `video` also starts the display (windows, events); offscreen drawing
// needs none.
class SdlContext {
public:
    explicit SdlContext(bool video);
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;
    bool video() const { return video_; }

private:
    bool video_;
};


}  // namespace plat::sdl
