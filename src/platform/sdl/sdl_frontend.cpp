// The game's display through SDL: the window when asked for one, else offscreen drawing.
#include <memory>

#include "engine/world.hpp"
#include "platform/frontend/frontend.hpp"
#include "platform/sdl/mixer_audio_device.hpp"
#include "platform/sdl/offscreen_renderer.hpp"
#include "platform/sdl/window.hpp"

namespace plat::sdl {
namespace {

bool writeShot(eng::World& w, const std::filesystem::path& file, std::string& error) {
    try {
        screenshot(w, file);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

class WindowFrontend final : public plat::Frontend {
public:
    explicit WindowFrontend(const plat::FrontendOptions& o) : window_(Window::Options{o.title}) {}
    Pumped pump(eng::World& w) override {
        Window::Events e = window_.pump(w);
        return {e.quit, e.background, e.foreground};
    }
    void present(eng::World& w) override { window_.present(w); }
    bool screenshot(eng::World& w, const std::filesystem::path& file, std::string& error) override { return writeShot(w, file, error); }
    Screen screen() const override { return {window_.pixelWidth(), window_.pixelHeight(), window_.dpi()}; }

private:
    Window window_;
};

// Screenshots with no display; there is nothing to pump or show.
class OffscreenFrontend final : public plat::Frontend {
public:
    Pumped pump(eng::World&) override { return {}; }
    void present(eng::World&) override {}
    bool screenshot(eng::World& w, const std::filesystem::path& file, std::string& error) override { return writeShot(w, file, error); }
};

const plat::FrontendRegistrar registrar{[](const plat::FrontendOptions& o, std::string& error) -> std::unique_ptr<plat::Frontend> {
    try {
        if (!o.window) return std::make_unique<OffscreenFrontend>();
        auto f = std::make_unique<WindowFrontend>(o);
        // A window means a player: sound too, installed before the scene's sources start
        // (the app asks for the window before it loads the first scene).
        if (eng::World* w = eng::World::currentOrNull(); w && !w->service<eng::AudioDevice>()) MixerAudioDevice::install(*w);
        return f;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}};

}  // namespace
}  // namespace plat::sdl
