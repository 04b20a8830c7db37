/*
 * Runs one main voice and any number of overlapping one-shots on the world's audio device. The
 * device has no call that tells when a voice ends, so end times are worked out from clip lengths
 * and the unscaled clock. Mute and volume are compared with the last applied values in LateUpdate
 * and sent on only when they differ.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/audio/audio_device.hpp"
#include "engine/object.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(AudioSource);

void AudioSource::Play() {
    AudioDevice& dev = AudioDevice::of(world());
    if (voice_) dev.stop(voice_);
    voice_ = 0;
    mainEndsAt_ = -1;
    if (!clip) return;
    voice_ = dev.play(clip.name, volume, loop, mute);
    // When the length is unknown mainEndsAt_ stays at -1, and isPlaying() holds until Stop().
    if (voice_ && !loop)
        if (auto len = dev.clipLength(clip.name)) mainEndsAt_ = world().clock().unscaledTime + *len;
    appliedMute_ = mute;
    appliedVolume_ = volume;
}

void AudioSource::Stop() {
    AudioDevice& dev = AudioDevice::of(world());
    if (voice_) dev.stop(voice_);
    for (auto& s : shots_) dev.stop(s.voice);
    voice_ = 0;
    shots_.clear();
}

void AudioSource::PlayOneShot(const AudioClip& c) { PlayOneShotScaled(c, 1); }

void AudioSource::PlayOneShotScaled(const AudioClip& c, float volumeScale) {
    if (!c) return;
    AudioDevice& dev = AudioDevice::of(world());
    double now = world().clock().unscaledTime;
    // Finished shots are dropped when the next one starts; those of unknown length stay until
    // Stop().
    std::erase_if(shots_, [now](const Shot& s) { return s.endsAt >= 0 && now >= s.endsAt; });
    int v = dev.play(c.name, volume * volumeScale, false, mute);
    if (!v) return;
    auto len = dev.clipLength(c.name);
    shots_.push_back(Shot{v, volumeScale, len ? now + *len : -1});
}

bool AudioSource::isPlaying() {
    if (!voice_) return false;
    // A 2.5 s clip started at 10 ends at 12.5. Forgetting the voice here also keeps syncVoices()
    // from addressing it again.
    if (mainEndsAt_ >= 0 && world().clock().unscaledTime >= mainEndsAt_) {
        voice_ = 0;
        return false;
    }
    return true;
}

void AudioSource::SetMute(bool m) {
    mute = m;
    syncVoices();
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.f, 1.f);
    syncVoices();
}

void AudioSource::syncVoices() {
    // An idle source only records the values, without reaching for the device, which of() would
    // install if there were none.
    if (!voice_ && shots_.empty()) {
        appliedMute_ = mute;
        appliedVolume_ = volume;
        return;
    }
    AudioDevice& dev = AudioDevice::of(world());
    if (mute != appliedMute_) {
        if (voice_) dev.setMuted(voice_, mute);
        for (auto& s : shots_) dev.setMuted(s.voice, mute);
        appliedMute_ = mute;
    }
    if (volume != appliedVolume_) {
        if (voice_) dev.setVolume(voice_, volume);
        // Each shot keeps its own scale: volume 0.5 with scale 0.5 plays at 0.25.
        for (auto& s : shots_) dev.setVolume(s.voice, volume * s.scale);
        appliedVolume_ = volume;
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::LateUpdate() { syncVoices(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace eng
