/*
 * Shows the stored music and sounds settings on two switches and, when one is flipped, stores the
 * new value and mutes or unmutes the matching audio at once.
 */
#include "game/ui/settings_popup.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/object.hpp"
#include "engine/prefs.hpp"
#include "game/ui/sounds_controller.hpp"

namespace game {

void SettingsPopup::OnEnable() {
    musicStatus = eng::Prefs::GetInt("music", 1);
    soundsStatus = eng::Prefs::GetInt("sounds", 1);
    // Showing the stored state is not a change: the switches must not write it back.
    if (musicToggle) musicToggle->SetIsOnWithoutNotify(musicStatus == 1);
    if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(soundsStatus == 1);
}

void SettingsPopup::ToggleSounds(bool on) {
    soundsStatus = on ? 1 : 0;
    eng::Prefs::SetInt("sounds", soundsStatus);
    if (SoundsController* s = SoundsController::Instance()) s->MuteSounds(!on);
}

void SettingsPopup::ToggleMusic(bool on) {
    musicStatus = on ? 1 : 0;
    eng::Prefs::SetInt("music", musicStatus);
    // The setting is stored by now, so even without a controller object it counts when the sounds
    // controller next starts.
    if (!musicController) return;
    if (auto* music = musicController->GetComponent<eng::AudioSource>()) music->SetMute(!on);
}

ENG_COMPONENT(SettingsPopup);

}  // namespace game
