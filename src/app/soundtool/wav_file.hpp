#pragma once
// 16-bit mono PCM WAV files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace snd {

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate, std::string& error);

}  // namespace snd
