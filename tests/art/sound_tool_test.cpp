/*
 * Runs the sound tool into a fresh folder and checks its output against the documented listing and
 * its own manifest. Each listed sound is looked up in the manifest, decoded from WAV and measured
 * for length, loudness, peak and clean ends. A second run then has to produce identical files. The
 * tool must have succeeded before the manifest is read, so that check stops the test.
 */
#include "asset_listing.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

namespace fsys = std::filesystem;

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<double> samples;
};

// Reads n bytes from offset at, lowest byte first: 44 AC 00 00 gives 0xAC44, which is 44100. The
// caller makes sure the range lies inside the vector, and n is at most 4.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Reads a PCM WAV with a plain 44-byte header; samples in [-1, 1].
Wav readWav(const fsys::path& p) {
    const auto b = arttest::readBytes(p);
    Wav w;
    // An unexpected header returns a Wav with zero channels, which the caller's channel check
    // turns into a failure.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || le(b, 20, 2) != 1)
        return w;
    w.channels = static_cast<int>(le(b, 22, 2));
    w.rate = static_cast<int>(le(b, 24, 4));
    w.bits = static_cast<int>(le(b, 34, 2));
    const auto bytes = le(b, 40, 4);
    // Both stored sizes must agree with the file: 1044 bytes in all means 1036 at offset 4 and
    // 1000 at offset 40.
    if (le(b, 4, 4) != b.size() - 8 || bytes != b.size() - 44) return Wav{};
    // The cast to 16 bits brings back the sign: 0x8000 becomes -32768 and then -1.0.
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le(b, i, 2)) / 32768.0);
    return w;
}

TEST(SoundTool, WritesEveryListedSoundShortCleanAndAudible) {
    const auto out = arttest::freshDir("sounds");
    ASSERT_EQ(arttest::runTool(FLIPSTEAD_SOUND_TOOL, out), 0);
    std::ifstream mf(out / "sounds" / "manifest.json");
    const auto manifest = nlohmann::json::parse(mf);

    // Width 0 in the listing marks a sound.
    std::vector<std::string> listed;
    for (const auto& [name, l] : arttest::docListing())
        if (l.width == 0) listed.push_back(name);
    // The sound service's clips and its looping sources.
    for (const char* name : {"AcceptedOffer", "MoneyCollect", "earnedGems", "errorPopup", "purchaseNewHouse",
                             "taskCompleted", "pressSound", "releaseSound", "music", "construction", "rain", "ambience"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " not in docs/art.md";
    EXPECT_EQ(manifest.size(), listed.size());

    for (const auto& name : listed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(manifest.contains(name));
        const bool loop = manifest[name]["loop"];
        const auto w = readWav(out / manifest[name]["file"].get<std::string>());
        ASSERT_EQ(w.channels, 1);
        ASSERT_EQ(w.rate, 44100);
        ASSERT_EQ(w.bits, 16);
        // Samples divided by rate is the length only because the sound was just checked to be
        // mono.
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_NEAR(seconds, manifest[name]["seconds"].get<double>(), 0.001);
        EXPECT_LT(seconds, loop ? 30.0 : 2.5);
        double peak = 0, energy = 0, step = 0;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            peak = std::max(peak, std::abs(w.samples[i]));
            energy += w.samples[i] * w.samples[i];
            // Summed here and averaged below, this is the usual move between neighbouring samples,
            // the yardstick for the loop seam.
            if (i > 0) step += std::abs(w.samples[i] - w.samples[i - 1]);
        }
        const double rms = std::sqrt(energy / static_cast<double>(w.samples.size()));
        step /= static_cast<double>(w.samples.size() - 1);
        EXPECT_GT(rms, 0.02) << "too quiet";
        EXPECT_LT(peak, 0.95) << "clips";
        if (loop) {
            // The jump from the last sample back to the first is no bigger than the sound's
            // own movement: no click at the seam.
            EXPECT_LT(std::abs(w.samples.front() - w.samples.back()), step * 4 + 0.01);
        } else {
            // 0.001 allows at most 32 of 32768 levels, so a one-shot starts and ends practically
            // silent.
            EXPECT_LT(std::abs(w.samples.front()), 0.001);
            EXPECT_LT(std::abs(w.samples.back()), 0.001);
        }
    }

    const auto again = arttest::freshDir("sounds-again");
    ASSERT_EQ(arttest::runTool(FLIPSTEAD_SOUND_TOOL, again), 0);
    for (const auto& name : listed)
        EXPECT_EQ(arttest::readBytes(again / "sounds" / (name + ".wav")), arttest::readBytes(out / "sounds" / (name + ".wav")))
            << name << " differs between runs";
    fsys::remove_all(out);
    fsys::remove_all(again);
}

}  // namespace
