/*
 * Checks sound playback against NullAudioDevice, which makes no sound but keeps a record of its
 * voices that the tests can read. The fixture writes silent WAV files of known length and installs
 * the device as a world service, where AudioSource finds it. Playing time advances with the
 * world's frames, so a clip ends after enough steps and not by the wall clock.
 */
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

// A PCM WAV of `seconds` of silence.
void writeWav(const std::filesystem::path& file, double seconds, int rate = 22050, int channels = 1, int bits = 16) {
    uint32_t byteRate = rate * channels * bits / 8;
    // With the defaults, 22050 samples of 2 bytes make 44100 bytes per second, so half a second
    // takes 22050 bytes.
    uint32_t data = static_cast<uint32_t>(byteRate * seconds);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts what follows this field: 36 for the WAVE tag, the whole fmt chunk and the
    // data header, 8 + 4 for the LIST chunk, then the samples.
    u32(36 + 8 + 4 + data);
    out.write("WAVE", 4);
    out.write("LIST", 4);  // a chunk a reader must step over
    u32(4);
    out.write("INFO", 4);
    out.write("fmt ", 4);
    u32(16);
    // Format 1 is uncompressed PCM, for which the fmt body is 16 bytes.
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    u32(byteRate);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(data);
    std::string silence(data, '\0');
    out.write(silence.data(), data);
}

struct Audio : uitest::UiWorld {
    NullAudioDevice* device = nullptr;
    AudioSource* source = nullptr;
    void SetUp() override {
        UiWorld::SetUp();
        writeWav(dir / "sounds" / "taskCompleted.wav", 0.5);
        writeWav(dir / "sounds" / "rain.wav", 2.0, 44100, 2);
        auto d = std::make_unique<NullAudioDevice>(dir / "sounds");
        // Taken before the move, since the world owns the device afterwards. The pointer is valid
        // as long as the world keeps that service.
        device = d.get();
        world->setService<AudioDevice>(std::move(d));
        source = world->createObject("Sounds")->AddComponent<AudioSource>();
    }
};

TEST_F(Audio, ClipLengthsComeFromTheWavHeader) {
    EXPECT_NEAR(*device->clipLength("taskCompleted"), 0.5, 1e-6);
    EXPECT_NEAR(*device->clipLength("rain"), 2.0, 1e-6);
    EXPECT_FALSE(device->clipLength("missing"));
    // Has the RIFF and WAVE tags in place but no usable chunk behind them, so checking the tags
    // alone would not be enough.
    write("sounds/broken.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(wavDuration(dir / "sounds" / "broken.wav"));
}

TEST_F(Audio, OnceClipPlaysForItsLengthAndLoopUntilStopped) {
    source->clip = "taskCompleted";
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Just short of the 0.5 s clip; the next step brings it to 0.52 s.
    for (int i = 0; i < 12; ++i) step(0.04);  // 0.48 s
    EXPECT_TRUE(source->isPlaying());
    step(0.04);
    EXPECT_FALSE(source->isPlaying());

    source->clip = "rain";
    source->loop = true;
    source->Play();
    // Ten seconds, five times the length of the clip, so only the loop can keep it playing.
    for (int i = 0; i < 100; ++i) step(0.1);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(device->playedClips(), (std::vector<std::string>{"taskCompleted", "rain (loop)"}));
    EXPECT_TRUE(device->runningLoops().empty());
}

TEST_F(Audio, MuteReachesPlayingVoicesAndOneShotsDoNotCountAsPlaying) {
    source->clip = "rain";
    source->loop = true;
    source->volume = 0.5f;
    source->Play();
    source->PlayOneShot("taskCompleted");
    EXPECT_EQ(device->voices().size(), 2u);
    source->mute = true;  // written directly, as the game's code does
    // The flag is a plain field, so voices that are already playing pick it up in the next frame.
    // A voice started later takes it at once, as the one below shows without a step.
    step();
    EXPECT_TRUE(device->voices()[0].muted);
    EXPECT_TRUE(device->voices()[1].muted);
    source->PlayOneShot("taskCompleted");
    EXPECT_TRUE(device->voices()[2].muted);  // a muted source plays silently
    EXPECT_FLOAT_EQ(device->voices()[2].volume, 0.5f);

    AudioSource* effects = world->createObject("Effects")->AddComponent<AudioSource>();
    effects->PlayOneShot("taskCompleted");
    EXPECT_FALSE(effects->isPlaying());

    // Hiding the source stops it.
    source->object().SetActive(false);
    // Stopped voices stay in the list, so the indexes still fit the order in which they were
    // started.
    EXPECT_TRUE(device->voices()[0].stopped);
    EXPECT_TRUE(device->voices()[2].stopped);
}

TEST_F(Audio, PlayOnAwakeStartsWhenShownAndAWorldWithoutDeviceGetsTheNullOne) {
    World bare;
    Object* o = bare.createObject("Music");
    // Hidden before the component is added, so that the clip and flags can be set before anything
    // plays.
    o->SetActive(false);
    auto* music = o->AddComponent<AudioSource>();
    music->clip = "theme";
    music->loop = true;
    music->playOnAwake = true;
    // No device exists until a source first needs one, which happens when the object is shown.
    EXPECT_EQ(bare.service<AudioDevice>(), nullptr);
    o->SetActive(true);
    auto* null = dynamic_cast<NullAudioDevice*>(bare.service<AudioDevice>());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->playedClips(), (std::vector<std::string>{"theme (loop)"}));
    EXPECT_TRUE(music->isPlaying());  // length unknown: a loop plays until stopped anyway
    // Puts the fixture's world back as the current one after the second world was in use.
    world->makeCurrent();
}

}  // namespace
