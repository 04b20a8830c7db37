#pragma once
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/component.hpp"

namespace game {

// The game's sound service: one-shot effects, music, and the construction, rain and ambience
// loops. Effects and loops follow the "sounds" setting, music the "music" one.
struct SoundsController : eng::Component {
    static SoundsController* Instance() { return instance_.get(); }

    eng::Ref<eng::AudioSource> audioSource;  // one-shot effects
    eng::Ref<eng::AudioSource> musicAudioSource;
    eng::Ref<eng::AudioSource> constructionAudioSource;
    eng::Ref<eng::AudioSource> rainAudioSource;
    eng::Ref<eng::AudioSource> ambienceAudioSource;

    eng::AudioClip AcceptedOffer, MoneyCollect, earnedGems, errorPopup, purchaseNewHouse, taskCompleted, pressSound,
        releaseSound;

    // A loop starts once until it is stopped again.
    bool canPlayConstructionSounds = true;
    bool canPlayRainSounds = true;

    // Every button sounds these on press and release; a button that also calls them itself
    // is not heard twice (one of each per frame).
    void Pressed();
    void Released();
    void AcceptOffer();
    void CollectedMoney();
    void EarnedGems();
    void ErrorPopupSounds();
    void PurchaseNewHouse();
    void TaskCompleted();
    void ConstructionStart();
    void ConstructionStop();
    void RainStart();
    void RainStop();
    // Around a full-screen ad. Unmuting ignores the settings until the next change or start.
    void MuteAll();
    void UnmuteAll();
    // The effects, construction, rain and ambience sources (not the music).
    void MuteSounds(bool mute);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void describe(eng::Describe<SoundsController>& d);

private:
    void playOnce(const eng::AudioClip& clip);
    void playOncePerFrame(const eng::AudioClip& clip, int64_t& lastFrame);
    int pressListener_ = 0;
    int64_t pressFrame_ = -1, releaseFrame_ = -1;
    inline static eng::Ref<SoundsController> instance_;
};

}  // namespace game
