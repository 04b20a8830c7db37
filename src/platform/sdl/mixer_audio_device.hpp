#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "platform/sdl/sdl_context.hpp"

struct Mix_Chunk;

namespace eng {
class World;
}

namespace plat::sdl {

// The world's sound through SDL_mixer: each voice is a mixer channel playing a WAV clip
// once or looping; a muted voice keeps playing silently, so unmuting resumes it in step.
class MixerAudioDevice : public eng::AudioDevice {
public:
    // Throws SdlError when no audio device opens.
    explicit MixerAudioDevice(std::filesystem::path soundsDir = defaultSoundsDir());
    ~MixerAudioDevice() override;

    int play(const std::string& clip, float volume, bool loop, bool muted) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void setMuted(int voice, bool muted) override;

    // Voices still sounding (or silently playing while muted).
    int playingVoices() const;

    // Installs a mixer device on the world, or the null device when no audio device opens;
    // answers whether real sound is on.
    static bool install(eng::World& w, std::filesystem::path soundsDir = defaultSoundsDir());

private:
    struct Voice {
        int channel;
        float volume;
        bool muted;
    };
    Mix_Chunk* chunk(const std::string& clip);
    // The voice if its channel still plays it.
    Voice* live(int voice);
    void apply(const Voice& v);

    SdlContext sdl_{false};
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, Voice> voices_;
    std::vector<int> channelVoice_;  // the voice each channel last started
    int lastVoice_ = 0;
};

}  // namespace plat::sdl
