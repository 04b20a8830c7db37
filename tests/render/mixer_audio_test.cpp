/*
 * Plays short generated WAV files through the SDL mixer device and checks its voice count, first
 * by direct calls and then through an audio source in a world. The fixture picks SDL's dummy
 * driver and writes the sounds before a device is opened, since opening reads the driver choice.
 * The last test swaps in a driver name that doesn't exist to see install fail, then puts the dummy
 * back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_source.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "platform/sdl/mixer_audio_device.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A 16-bit mono WAV of `seconds` of a quiet tone.
void writeWav(const fs::path& file, double seconds) {
    // 0.05 s gives 1102 samples, the half sample being cut off.
    const int rate = 22050, n = static_cast<int>(rate * seconds);
    std::ofstream o(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o << "RIFF";
    // The RIFF size counts what follows it: 36 header bytes and two bytes a sample, 2240 for 1102
    // samples.
    u32(36 + n * 2);
    o << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    o << "data";
    u32(n * 2);
    // A sawtooth from -2500 to 2400 that repeats every 50 samples, 441 times a second.
    for (int i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>((i % 50) * 100 - 2500)));
}

struct MixerTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fs_mixer_" + std::to_string(::getpid()));
    void SetUp() override {
        eng::Log::setEcho(false);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // plays into nothing, with real timing
        fs::create_directories(dir);
        writeWav(dir / "click.wav", 0.05);
        writeWav(dir / "rain.wav", 0.05);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(MixerTest, PlaysOnceLoopsStopsAndMutesWithoutStopping) {
    plat::sdl::MixerAudioDevice dev(dir);
    int once = dev.play("click", 1, false, false);
    int loop = dev.play("rain", 0.5f, true, false);
    EXPECT_GT(once, 0);
    EXPECT_GT(loop, once) << "ids only grow";
    EXPECT_EQ(dev.play("missing", 1, false, false), 0);
    EXPECT_EQ(dev.play("../click", 1, false, false), 0) << "names stay inside the sounds folder";
    EXPECT_EQ(dev.playingVoices(), 2);

    // The one-shot ends after its 50 ms; the loop goes on. Waited for, not timed.
    for (int i = 0; i < 300 && dev.playingVoices() > 1; ++i) std::this_thread::sleep_for(10ms);
    // The loop above gives up after 300 waits of 10 ms, so a one-shot that fails to end is
    // reported here after about three seconds instead of hanging the test.
    EXPECT_EQ(dev.playingVoices(), 1) << "the one-shot ended, the loop goes on";
    dev.setMuted(loop, true);
    // Twice the clip's 50 ms, so a mute that cut the loop short would show.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(dev.playingVoices(), 1) << "a muted loop keeps its place";
    dev.stop(loop);
    EXPECT_EQ(dev.playingVoices(), 0);
    dev.stop(loop);  // twice, or an ended voice: nothing happens
    dev.setVolume(once, 0.2f);

    // Many at once: channels are added as needed.
    for (int i = 0; i < 40; ++i) EXPECT_GT(dev.play("rain", 1, true, true), 0);
    // SDL_mixer starts with 8 channels, so 40 voices need more to be allocated.
    EXPECT_EQ(dev.playingVoices(), 40);
}

TEST_F(MixerTest, SourcesPlayThroughItAndANoDeviceMachineFallsBackToSilence) {
    {
        eng::World w;
        ASSERT_TRUE(plat::sdl::MixerAudioDevice::install(w, dir));
        auto* dev = dynamic_cast<plat::sdl::MixerAudioDevice*>(&eng::AudioDevice::of(w));
        ASSERT_NE(dev, nullptr);
        auto* src = w.createObject("Rain")->AddComponent<eng::AudioSource>();
        src->clip = eng::AudioClip("rain");
        src->loop = true;
        src->Play();
        w.frame(1.0 / 30);
        EXPECT_TRUE(src->isPlaying());
        EXPECT_EQ(dev->playingVoices(), 1);
        src->SetMute(true);
        w.frame(1.0 / 30);
        EXPECT_EQ(dev->playingVoices(), 1);
        src->Stop();
        // Stop takes the voice away at once, with no frame in between.
        EXPECT_EQ(dev->playingVoices(), 0);
    }
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::World w;
    EXPECT_FALSE(plat::sdl::MixerAudioDevice::install(w, dir));
    // There is still a device after the failure, so sources have something to play to.
    EXPECT_NE(dynamic_cast<eng::NullAudioDevice*>(&eng::AudioDevice::of(w)), nullptr);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
