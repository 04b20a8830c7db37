/*
 * Turns float samples into a complete WAV image in memory and saves it through a temporary file.
 * writeWav() reports a failed write or rename by filling error and returning false, and leaves
 * error untouched on success.
 */
#include "wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace snd {
namespace {

// Appends the low byte first, as WAV requires, whatever the machine's own byte order: 0x1234 in
// two bytes becomes 34 12.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

void tag(std::vector<std::uint8_t>& out, const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    tag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field themselves: the 44 header bytes minus 8.
    put(out, 36 + dataBytes, 4);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono
    put(out, static_cast<std::uint32_t>(sampleRate), 4);
    put(out, static_cast<std::uint32_t>(sampleRate * 2), 4);
    put(out, 2, 2);
    put(out, 16, 2);
    tag(out, "data");
    put(out, dataBytes, 4);
    for (float s : samples) {
        // Without the clamp, a sample beyond 1 would overflow 16 bits and flip its sign.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate, std::string& error) {
    const auto bytes = encodeWav(samples, sampleRate);
    std::filesystem::create_directories(path.parent_path());
    auto tmp = path;
    tmp += ".tmp";
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    std::error_code ec;
    // Renames only after a clean close, so a failed write never replaces an earlier file.
    if (f) std::filesystem::rename(tmp, path, ec);
    if (!f || ec) {
        error = "cannot write " + path.string();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace snd
