/*
 * Plays one-shot effects and loops through separate audio sources and keeps the current instance
 * for other code to reach. The stored settings are read once, at start; after that the sources
 * follow the mute calls they are given. While enabled it also listens to the event system, so
 * button presses and releases pass through a once-per-frame guard before they sound.
 */
#include "game/ui/sounds_controller.hpp"

#include "engine/prefs.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/world.hpp"

namespace game {

namespace {
// An unset source is skipped, so a scene may leave out those it does not use.
void setMute(const eng::Ref<eng::AudioSource>& s, bool mute) {
    if (s) s->SetMute(mute);
}
}  // namespace

void SoundsController::Awake() { instance_ = eng::Ref<SoundsController>(this); }

void SoundsController::OnDestroy() {
    // Another controller may have taken the slot in its own Awake before this one goes; clearing
    // it without the check would lose that one.
    if (instance_.get() == this) instance_ = nullptr;
}

// Only a stored 0 mutes: a missing key reads as 1 and leaves the sources as they are. Nothing is
// unmuted here.
void SoundsController::Start() {
    if (eng::Prefs::GetInt("music", 1) == 0) setMute(musicAudioSource, true);
    if (eng::Prefs::GetInt("sounds", 1) == 0) MuteSounds(true);
}

void SoundsController::OnEnable() {
    // The listener captures `this`, so its id is kept for OnDisable to take it off again.
    pressListener_ = eng::ui::EventSystem::install(world()).addPressListener([this](eng::Button&, bool down) {
        if (down) Pressed();
        else Released();
    });
}

void SoundsController::OnDisable() {
    // Looks the event system up instead of installing one: where none exists there is nothing to
    // remove.
    if (auto* es = eng::ui::EventSystem::of(world())) es->removePressListener(pressListener_);
    pressListener_ = 0;
}

void SoundsController::playOnce(const eng::AudioClip& clip) {
    if (audioSource) audioSource->PlayOneShot(clip);
}

// `lastFrame` is the caller's own field, so a press and a release can both sound in one frame.
// With 41 stored, a first call in frame 42 plays and stores 42, and a second in that frame returns
// early. The fields start at -1, which lets a call in frame 0 through.
void SoundsController::playOncePerFrame(const eng::AudioClip& clip, int64_t& lastFrame) {
    const int64_t now = world().clock().frameCount;
    if (now == lastFrame) return;
    lastFrame = now;
    playOnce(clip);
}

void SoundsController::Pressed() { playOncePerFrame(pressSound, pressFrame_); }
void SoundsController::Released() { playOncePerFrame(releaseSound, releaseFrame_); }
void SoundsController::AcceptOffer() { playOnce(AcceptedOffer); }
void SoundsController::CollectedMoney() { playOnce(MoneyCollect); }
void SoundsController::EarnedGems() { playOnce(earnedGems); }
void SoundsController::ErrorPopupSounds() { playOnce(errorPopup); }
void SoundsController::PurchaseNewHouse() { playOnce(purchaseNewHouse); }
void SoundsController::TaskCompleted() { playOnce(taskCompleted); }

void SoundsController::ConstructionStart() {
    if (!canPlayConstructionSounds) return;
    if (constructionAudioSource) constructionAudioSource->Play();
    // Dropped even when there is no source; further starts then do nothing until ConstructionStop
    // raises it.
    canPlayConstructionSounds = false;
}

// Needs no start before it: the flag ends up raised either way, ready for the next start.
void SoundsController::ConstructionStop() {
    if (constructionAudioSource) constructionAudioSource->Stop();
    canPlayConstructionSounds = true;
}

// Works as the construction pair does but on its own flag, so both loops can run together.
void SoundsController::RainStart() {
    if (!canPlayRainSounds) return;
    if (rainAudioSource) rainAudioSource->Play();
    canPlayRainSounds = false;
}

void SoundsController::RainStop() {
    if (rainAudioSource) rainAudioSource->Stop();
    canPlayRainSounds = true;
}

// Leaves the loop flags alone: a loop started while muted counts as started, and unmuting does not
// start it again.
void SoundsController::MuteSounds(bool mute) {
    setMute(audioSource, mute);
    setMute(constructionAudioSource, mute);
    setMute(rainAudioSource, mute);
    setMute(ambienceAudioSource, mute);
}

// Neither this nor UnmuteAll writes the stored settings, so the next Start goes by the player's
// choice again.
void SoundsController::MuteAll() {
    MuteSounds(true);
    setMute(musicAudioSource, true);
}

void SoundsController::UnmuteAll() {
    MuteSounds(false);
    setMute(musicAudioSource, false);
}

void SoundsController::describe(eng::Describe<SoundsController>& d) {
    d.field("audioSource", &SoundsController::audioSource);
    d.field("musicAudioSource", &SoundsController::musicAudioSource);
    d.field("constructionAudioSource", &SoundsController::constructionAudioSource);
    d.field("rainAudioSource", &SoundsController::rainAudioSource);
    d.field("ambienceAudioSource", &SoundsController::ambienceAudioSource);
    d.field("AcceptedOffer", &SoundsController::AcceptedOffer);
    d.field("MoneyCollect", &SoundsController::MoneyCollect);
    d.field("earnedGems", &SoundsController::earnedGems);
    d.field("errorPopup", &SoundsController::errorPopup);
    d.field("purchaseNewHouse", &SoundsController::purchaseNewHouse);
    d.field("taskCompleted", &SoundsController::taskCompleted);
    d.field("pressSound", &SoundsController::pressSound);
    d.field("releaseSound", &SoundsController::releaseSound);
    d.field("canPlayConstructionSounds", &SoundsController::canPlayConstructionSounds);
    d.field("canPlayRainSounds", &SoundsController::canPlayRainSounds);
    d.method("Pressed", &SoundsController::Pressed);
    d.method("Released", &SoundsController::Released);
    d.method("AcceptOffer", &SoundsController::AcceptOffer);
    d.method("CollectedMoney", &SoundsController::CollectedMoney);
    d.method("EarnedGems", &SoundsController::EarnedGems);
    d.method("ErrorPopupSounds", &SoundsController::ErrorPopupSounds);
    d.method("PurchaseNewHouse", &SoundsController::PurchaseNewHouse);
    d.method("TaskCompleted", &SoundsController::TaskCompleted);
    d.method("ConstructionStart", &SoundsController::ConstructionStart);
    d.method("ConstructionStop", &SoundsController::ConstructionStop);
    d.method("RainStart", &SoundsController::RainStart);
    d.method("RainStop", &SoundsController::RainStop);
    d.method("MuteAll", &SoundsController::MuteAll);
    d.method("UnmuteAll", &SoundsController::UnmuteAll);
    d.method("MuteSounds", &SoundsController::MuteSounds);
}

ENG_COMPONENT(SoundsController);

}  // namespace game
