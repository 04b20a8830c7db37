/*
 * Plays clips on SDL_mixer channels and hands out voice numbers for them. Two tables are kept in
 * step by play: voices_ maps a number to its channel and settings, and channelVoice_ maps a
 * channel to the number last started on it. A voice is live while both agree and the mixer still
 * plays the channel. Stopping, volume and muting go through that check, so an old number cannot
 * touch a newer sound that took over its channel. Loaded clips stay cached until the device is
 * destroyed.
 */
#include "platform/sdl/mixer_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "platform/sdl/sdl_error.hpp"

namespace plat::sdl {
namespace {
constexpr int kFirstChannels = 24;
constexpr int kMaxChannels = 256;
}  // namespace

MixerAudioDevice::MixerAudioDevice(std::filesystem::path dir) : AudioDevice(std::move(dir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw SdlError("no audio");
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The destructor does not run when the constructor throws, so the subsystem started above
        // is shut here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw SdlError("no audio device");
    }
    // 0 marks a channel that has not started a voice; real numbers begin at 1.
    channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
}

MixerAudioDevice::~MixerAudioDevice() {
    // Channels stop before their chunks are freed, and the chunks go while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    for (auto& [n, c] : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    // Names are file stems inside the sounds folder.
    if (clip.empty() || clip.find('/') != std::string::npos || clip.find('\\') != std::string::npos || clip.find("..") != std::string::npos)
        return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(clipFile(clip).string().c_str());
    if (!c) {
        eng::Log::error("Cannot play sound \"" + clip + "\": " + Mix_GetError());
        return nullptr;  // tried again next time: the sounds may still be being generated
    }
    chunks_.emplace(clip, c);
    return c;
}

MixerAudioDevice::Voice* MixerAudioDevice::live(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    int ch = it->second.channel;
    // If voice 3 ended and voice 9 started on its channel, the entry reads 9, so 3 is dropped as
    // stale.
    if (ch < 0 || ch >= static_cast<int>(channelVoice_.size()) || channelVoice_[ch] != voice || !Mix_Playing(ch)) {
        voices_.erase(it);
        return nullptr;
    }
    return &it->second;
}

void MixerAudioDevice::apply(const Voice& v) {
    // Muting changes only the channel, not v.volume, so unmuting can restore it: 0.5 becomes 64 of
    // 128.
    int vol = v.muted ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix_Volume(v.channel, vol);
}

int MixerAudioDevice::play(const std::string& clip, float volume, bool loop, bool muted) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return 0;
    // Silence first so the clip does not start at the channel's old volume.
    int ch = -1;
    // The first pass may find every channel busy and add more; the second then finds a free one
    // among them.
    for (int tries = 0; tries < 2 && ch < 0; ++tries) {
        for (int i = 0; i < static_cast<int>(channelVoice_.size()); ++i)
            if (!Mix_Playing(i)) {
                ch = i;
                break;
            }
        if (ch < 0) {
            int n = static_cast<int>(channelVoice_.size());
            if (n >= kMaxChannels) break;
            // Doubling runs 24, 48, 96, 192, then stops at 256.
            n = Mix_AllocateChannels(std::min(kMaxChannels, n * 2));
            channelVoice_.resize(static_cast<size_t>(n), 0);
        }
    }
    if (ch < 0) return 0;
    Voice v{ch, volume, muted};
    apply(v);
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) return 0;
    // Counting up before use keeps 0 free as the answer for "not played".
    int id = ++lastVoice_;
    channelVoice_[ch] = id;
    voices_[id] = v;
    // Drop the records of voices that have ended.
    if (voices_.size() > channelVoice_.size() * 2)
        for (auto it = voices_.begin(); it != voices_.end();) {
            // With 24 channels this sweep waits for the 49th record, so most calls skip it.
            int c2 = it->second.channel;
            if (channelVoice_[c2] != it->first || !Mix_Playing(c2)) it = voices_.erase(it);
            else ++it;
        }
    return id;
}

void MixerAudioDevice::stop(int voice) {
    if (Voice* v = live(voice)) {
        Mix_HaltChannel(v->channel);
        voices_.erase(voice);
    }
}

void MixerAudioDevice::setVolume(int voice, float volume) {
    if (Voice* v = live(voice)) {
        v->volume = volume;
        apply(*v);
    }
}

void MixerAudioDevice::setMuted(int voice, bool muted) {
    if (Voice* v = live(voice)) {
        v->muted = muted;
        apply(*v);
    }
}

int MixerAudioDevice::playingVoices() const {
    int n = 0;
    for (auto& [id, v] : voices_)
        if (channelVoice_[v.channel] == id && Mix_Playing(v.channel)) ++n;
    return n;
}

bool MixerAudioDevice::install(eng::World& w, std::filesystem::path dir) {
    try {
        // The path is copied, not moved, because the handler needs it again if the constructor
        // throws.
        w.setService<eng::AudioDevice>(std::make_unique<MixerAudioDevice>(dir));
        return true;
    } catch (const std::exception& e) {
        eng::Log::info(std::string("Sound off: ") + e.what());
        w.setService<eng::AudioDevice>(std::make_unique<eng::NullAudioDevice>(dir));
        return false;
    }
}

}  // namespace plat::sdl
