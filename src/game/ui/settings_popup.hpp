#pragma once
#include "engine/component.hpp"
#include "engine/ui/toggle.hpp"

namespace game {

// The settings popup with the music and sounds switches; both settings are kept in the
// local store and default to on.
struct SettingsPopup : eng::Component {
    eng::Ref<eng::Toggle> musicToggle;
    eng::Ref<eng::Toggle> soundsToggle;
    eng::Ref<eng::Object> musicController;  // carries the music's audio source
    int musicStatus = 1;
    int soundsStatus = 1;

    void ToggleSounds(bool on);
    void ToggleMusic(bool on);

    void OnEnable() override;

    static void describe(eng::Describe<SettingsPopup>& d) {
        d.field("musicToggle", &SettingsPopup::musicToggle);
        d.field("soundsToggle", &SettingsPopup::soundsToggle);
        d.field("musicController", &SettingsPopup::musicController);
        d.field("musicStatus", &SettingsPopup::musicStatus);
        d.field("soundsStatus", &SettingsPopup::soundsStatus);
        d.method("ToggleSounds", &SettingsPopup::ToggleSounds);
        d.method("ToggleMusic", &SettingsPopup::ToggleMusic);
    }
};

}  // namespace game
