#pragma once
// The sound output, one per world: installed as `world.setService<eng::AudioDevice>(...)`
// (AudioSource installs a NullAudioDevice when there is none). A voice is one playing clip; ids are never reused, 0 is no voice.
// An implementation only has to play, stop, set volume and mute; clip lookup and lengths are
// shared here.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class World;

class AudioDevice {
public:
    explicit AudioDevice(std::filesystem::path soundsDir = defaultSoundsDir()) : soundsDir_(std::move(soundsDir)) {}
    virtual ~AudioDevice() = default;

    // Starts a clip at a volume (0..1), once or looping; answers the voice, 0 if it cannot play.
    virtual int play(const std::string& clip, float volume, bool loop, bool muted) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual void setMuted(int voice, bool muted) = 0;

    // <soundsDir>/<clip>.wav
    std::filesystem::path clipFile(const std::string& clip) const;
    // Seconds, from the WAV header; none when the file is missing or not a WAV.
    std::optional<double> clipLength(const std::string& clip) const;
    const std::filesystem::path& soundsDir() const { return soundsDir_; }
    static std::filesystem::path defaultSoundsDir();

    // The world's device, installing a NullAudioDevice if it has none.
    static AudioDevice& of(World& w);

private:
    std::filesystem::path soundsDir_;
    mutable std::map<std::string, std::optional<double>> lengths_;
};

// Plays nothing and remembers everything, for tests and headless runs.
class NullAudioDevice : public AudioDevice {
public:
    using AudioDevice::AudioDevice;

    struct Voice {
        int id;
        std::string clip;
        float volume;
        bool loop;
        bool muted;
        bool stopped = false;
    };
    int play(const std::string& clip, float volume, bool loop, bool muted) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void setMuted(int voice, bool muted) override;

    // Every voice ever started, in order, with its latest state.
    const std::vector<Voice>& voices() const { return voices_; }
    const Voice* voice(int id) const;
    // Clips started, in order ("name" or "name (loop)").
    std::vector<std::string> playedClips() const;
    // Looping voices not stopped.
    std::vector<const Voice*> runningLoops() const;
    void clear() { voices_.clear(); }

private:
    Voice* find(int id);
    std::vector<Voice> voices_;
    int lastId_ = 0;
};

// Seconds of sound in a WAV file (PCM or float, any rate), none if it is not one.
std::optional<double> wavDuration(const std::filesystem::path& file);

}  // namespace eng
