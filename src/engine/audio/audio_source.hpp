#pragma once
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file

namespace eng {

// Plays clips through the world's audio device. Changes to mute and volume reach the voices
// already playing by the end of the frame (or at once through SetMute/SetVolume).
struct AudioSource : Component {
    AudioClip clip;
    bool loop = false;
    bool mute = false;
    float volume = 1;
    bool playOnAwake = false;

    // Plays `clip` from the start (restarting it if it plays).
    void Play();
    void Stop();
    // Plays a clip once over whatever this source plays; Stop ends these too.
    void PlayOneShot(const AudioClip& c);
    void PlayOneShotScaled(const AudioClip& c, float volumeScale);
    // `clip` is playing: a loop until stopped, once until its length has passed (a clip whose
    // length is unknown counts as playing until stopped).
    bool isPlaying();
    void SetMute(bool m);
    void SetVolume(float v);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void describe(Describe<AudioSource>& d) {
        d.field("clip", &AudioSource::clip);
        d.field("loop", &AudioSource::loop);
        d.field("mute", &AudioSource::mute);
        d.field("volume", &AudioSource::volume);
        d.field("playOnAwake", &AudioSource::playOnAwake);
        d.method("Play", &AudioSource::Play);
        d.method("Stop", &AudioSource::Stop);
        d.method("PlayOneShot", &AudioSource::PlayOneShot);
        d.method("isPlaying", &AudioSource::isPlaying);
        d.method("SetMute", &AudioSource::SetMute);
        d.method("SetVolume", &AudioSource::SetVolume);
    }

private:
    void syncVoices();
    struct Shot {
        int voice;
        float scale;
        double endsAt;  // unscaled time; < 0: unknown
    };
    int voice_ = 0;
    double mainEndsAt_ = -1;  // unscaled time; < 0 loop or unknown
    std::vector<Shot> shots_;
    bool appliedMute_ = false;
    float appliedVolume_ = 1;
};

}  // namespace eng
