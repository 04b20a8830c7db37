#pragma once
// A headless world on the virtual clock with an in-memory settings store, a recording audio
// device and the click dispatch, for driving screens as a player would.
#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/world.hpp"

namespace uitest {

struct UiWorld {
    eng::Prefs prefs;
    eng::World world;
    eng::NullAudioDevice* audio;

    explicit UiWorld(eng::World::Options o = {}) : world(o) {
        eng::Log::setEcho(false);
        eng::Prefs::setCurrent(&prefs);
        world.makeCurrent();
        audio = &static_cast<eng::NullAudioDevice&>(
            world.setService<eng::AudioDevice>(std::make_unique<eng::NullAudioDevice>()));
        eng::ui::EventSystem::install(world);
    }
    ~UiWorld() { eng::Prefs::setCurrent(nullptr); }

    void frames(int n, double dt = 1.0 / 30) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    // Runs `seconds` of frames at 30 per second.
    void advance(double seconds) { frames(static_cast<int>(seconds * 30 + 0.5)); }

    // A press and release at the object's centre, as the automation's tap does. Answers the
    // path that took the click, or "" when nothing did.
    std::string tap(const std::string& path) {
        eng::Object* o = world.find(path);
        if (!o) return "<no object " + path + ">";
        eng::Vec2 c = eng::ui::worldRect(*o).center();
        return tapAt(c);
    }
    std::string tapAt(eng::Vec2 p) {
        auto* es = eng::ui::EventSystem::of(world);
        es->clearLastClick();
        world.input().queue({eng::PointerEvent::Down, 0, p});
        world.frame(1.0 / 30);
        world.input().queue({eng::PointerEvent::Up, 0, p});
        world.frame(1.0 / 30);
        eng::Object* hit = es->lastClick();
        return hit ? hit->path() : "";
    }

    template <class T>
    T* get(const std::string& path) {
        eng::Object* o = world.find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace uitest
