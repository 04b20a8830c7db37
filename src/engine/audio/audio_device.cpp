/*
 * Locates clip files, measures how long they play and supplies a world with a sound output. A
 * length query checks the device's cache first, then wavDuration, which walks the chunks of the
 * WAV file and divides the bytes of sound by the bytes per second. A world without a device gets a
 * silent one, which appends a record for each play call. Later calls find that record by id and
 * change it in place, so stopped voices stay listed until clear().
 */
#include "engine/audio/audio_device.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/world.hpp"

namespace eng {

std::filesystem::path AudioDevice::defaultSoundsDir() { return defaultGeneratedDir() / "sounds"; }

std::filesystem::path AudioDevice::clipFile(const std::string& clip) const { return soundsDir_ / (clip + ".wav"); }

std::optional<double> AudioDevice::clipLength(const std::string& clip) const {
    auto it = lengths_.find(clip);
    if (it != lengths_.end()) return it->second;
    auto len = wavDuration(clipFile(clip));
    // Only found lengths are kept: the sounds may be generated while the game runs.
    if (len) lengths_[clip] = len;
    return len;
}

AudioDevice& AudioDevice::of(World& w) {
    if (auto* d = w.service<AudioDevice>()) return *d;
    return w.setService<AudioDevice>(std::make_unique<NullAudioDevice>());
}

std::optional<double> wavDuration(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // WAV numbers are little-endian; joining the bytes by hand works on any host. Bytes 44 AC 00
    // 00 (hex) give 0xAC44, or 44100.
    auto u32 = [](const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t byteRate = 0;
    bool haveFmt = false;
    for (;;) {
        unsigned char ch[8];
        // A file that runs out before a data chunk ends the loop here with no length.
        if (!in.read(reinterpret_cast<char*>(ch), 8)) return std::nullopt;
        uint32_t size = u32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            byteRate = u32(fmt + 8);
            haveFmt = true;
            // Chunks are padded to an even length and size leaves the pad byte out: a size of 18
            // skips 2 more bytes, and so does 17 (1 left plus 1 pad).
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // The rate must come before the data, and a zero rate would divide by zero.
            if (!haveFmt || byteRate == 0) return std::nullopt;
            // A writer that streamed the file may leave the size unset; count what is there.
            auto here = in.tellg();
            in.seekg(0, std::ios::end);
            auto avail = static_cast<uint64_t>(in.tellg() - here);
            // A cut-off file counts only what it holds: 176400 bytes declared but 88200 present,
            // at 88200 bytes per second, is 1 s.
            uint64_t bytes = (size == 0 || size == 0xFFFFFFFFu) ? avail : std::min<uint64_t>(size, avail);
            return static_cast<double>(bytes) / byteRate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
        if (!in) return std::nullopt;
    }
}

int NullAudioDevice::play(const std::string& clip, float volume, bool loop, bool muted) {
    // The first id is 1, which leaves 0 free for no voice. clear() does not reset the counter, so
    // an id from before it matches no later voice.
    voices_.push_back(Voice{++lastId_, clip, volume, loop, muted});
    return lastId_;
}

NullAudioDevice::Voice* NullAudioDevice::find(int id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const NullAudioDevice::Voice* NullAudioDevice::voice(int id) const { return const_cast<NullAudioDevice*>(this)->find(id); }

void NullAudioDevice::stop(int voice) {
    if (auto* v = find(voice)) v->stopped = true;
}

void NullAudioDevice::setVolume(int voice, float volume) {
    if (auto* v = find(voice)) v->volume = volume;
}

void NullAudioDevice::setMuted(int voice, bool muted) {
    if (auto* v = find(voice)) v->muted = muted;
}

std::vector<std::string> NullAudioDevice::playedClips() const {
    std::vector<std::string> out;
    for (auto& v : voices_) out.push_back(v.loop ? v.clip + " (loop)" : v.clip);
    return out;
}

// The pointers lead into voices_, so a later play() may invalidate them and clear() does.
std::vector<const NullAudioDevice::Voice*> NullAudioDevice::runningLoops() const {
    std::vector<const Voice*> out;
    for (auto& v : voices_)
        if (v.loop && !v.stopped) out.push_back(&v);
    return out;
}

}  // namespace eng
