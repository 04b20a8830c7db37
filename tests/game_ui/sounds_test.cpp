/*
 * Checks the sound service apart from the game scene: what it mutes, which clips it starts and how
 * often. SoundService builds the controller with its five sources, and the tests call its methods
 * or press buttons, then read the fake audio device's list of played clips and voices. Settings
 * must be stored before the service is built, since it wakes inside the constructor and applies
 * them then.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "game/ui/error_popup.hpp"
#include "game/ui/sounds_controller.hpp"
#include "ui_world.hpp"

using namespace eng;
using namespace game;

namespace {

// The sound service on its own, with its five sources, as the game scene holds it.
struct SoundService {
    // Held by reference, so the world must be declared before the service and outlive it.
    uitest::UiWorld& u;
    SoundsController* s;
    explicit SoundService(uitest::UiWorld& world) : u(world) {
        Object* root = u.world.createObject("Sounds");
        root->SetActive(false);  // wired up before it wakes, as a scene would be
        s = root->AddComponent<SoundsController>();
        auto source = [&](const char* name, const char* clip, bool loop) {
            auto* a = u.world.createObject(name, root)->AddComponent<AudioSource>();
            a->clip = clip;
            a->loop = loop;
            return Ref<AudioSource>(a);
        };
        s->audioSource = source("Effects", "", false);
        s->musicAudioSource = source("Music", "music", true);
        s->constructionAudioSource = source("Construction", "construction", true);
        s->rainAudioSource = source("Rain", "rain", true);
        s->ambienceAudioSource = source("Ambience", "ambience", true);
        // Each clip is named after the field that holds it, so a test can tell from the played
        // clip which sound was asked for.
        s->errorPopup = "errorPopup";
        s->AcceptedOffer = "AcceptedOffer";
        s->pressSound = "pressSound";
        s->releaseSound = "releaseSound";
        root->SetActive(true);
        u.frames(1);
    }
    bool effectsMuted() const { return s->audioSource->mute; }
    bool loopsMuted() const {
        return s->constructionAudioSource->mute && s->rainAudioSource->mute && s->ambienceAudioSource->mute;
    }
    // Not the opposite of loopsMuted: with only some of the three loops muted both return false.
    // Tests check the two together to catch such a mixed state.
    bool loopsAudible() const {
        return !s->constructionAudioSource->mute && !s->rainAudioSource->mute && !s->ambienceAudioSource->mute;
    }
};

TEST(SoundsController, StartMutesWhatTheSettingsSwitchedOff) {
    struct Case {
        // An empty optional leaves the setting unwritten, which is a different case from a stored
        // 0 or 1.
        std::optional<int> music, sounds;
        bool musicMuted, soundsMuted;
    };
    const Case cases[] = {
        {{}, {}, false, false},  // absent settings mean on
        {0, 1, true, false},
        {1, 0, false, true},
        {0, 0, true, true},
    };
    for (const Case& c : cases) {
        uitest::UiWorld u;
        if (c.music) u.prefs.setInt("music", *c.music);
        if (c.sounds) u.prefs.setInt("sounds", *c.sounds);
        SoundService svc(u);
        SCOPED_TRACE(testing::Message() << "music " << c.music.value_or(-1) << ", sounds " << c.sounds.value_or(-1));
        // The music setting reaches only the music source, while the sounds setting reaches the
        // effects and the three loops. The cases with just one of them off would show a mix-up.
        EXPECT_EQ(svc.s->musicAudioSource->mute, c.musicMuted);
        EXPECT_EQ(svc.effectsMuted(), c.soundsMuted);
        EXPECT_EQ(svc.loopsMuted(), c.soundsMuted);
        EXPECT_EQ(svc.loopsAudible(), !c.soundsMuted);
    }
}

TEST(SoundsController, AfterAFullScreenAdTheMusicPlaysWhateverTheSetting) {
    uitest::UiWorld u;
    u.prefs.setInt("music", 0);
    SoundService svc(u);
    svc.s->AcceptOffer();
    ASSERT_EQ(u.audio->playedClips().back(), "AcceptedOffer");
    // The newest voice belongs to the offer sound just played. It is audible although the music
    // setting is 0.
    EXPECT_FALSE(u.audio->voices().back().muted);  // effects still play

    svc.s->MuteAll();
    EXPECT_TRUE(svc.s->musicAudioSource->mute && svc.effectsMuted() && svc.loopsMuted());
    svc.s->UnmuteAll();
    // UnmuteAll does not go back to the state before MuteAll: the music was muted by its setting,
    // yet it is audible now.
    EXPECT_FALSE(svc.s->musicAudioSource->mute);
    EXPECT_FALSE(svc.effectsMuted());
    EXPECT_TRUE(svc.loopsAudible());
    EXPECT_EQ(u.prefs.getInt("music", -1), 0);  // the setting itself is untouched
}

TEST(SoundsController, ALoopStartsOnceUntilStopped) {
    struct Loop {
        const char* clip;
        // Pointers to member functions let one test body run both loops through their start and
        // stop pairs.
        void (SoundsController::*start)();
        void (SoundsController::*stop)();
    };
    for (const Loop& l : {Loop{"construction", &SoundsController::ConstructionStart, &SoundsController::ConstructionStop},
                          Loop{"rain", &SoundsController::RainStart, &SoundsController::RainStop}}) {
        SCOPED_TRACE(l.clip);
        uitest::UiWorld u;
        SoundService svc(u);
        // Counts each voice ever made for the clip, stopped ones included, so a restart raises it.
        // Whether the loop still plays is answered by running.
        auto started = [&] {
            int n = 0;
            for (auto& v : u.audio->voices()) n += v.clip == l.clip;
            return n;
        };
        auto running = [&] {
            for (auto* v : u.audio->runningLoops())
                if (v->clip == l.clip) return true;
            return false;
        };
        (svc.s->*l.start)();
        (svc.s->*l.start)();
        // The second start while the loop plays is ignored and makes no second voice.
        EXPECT_EQ(started(), 1);
        EXPECT_TRUE(running());
        (svc.s->*l.stop)();
        EXPECT_FALSE(running());
        (svc.s->*l.start)();
        // After the stop a start works again: one voice from before and one new make 2.
        EXPECT_EQ(started(), 2);
        EXPECT_TRUE(running());
    }
}

TEST(SoundsController, EveryButtonSoundsOnPressAndOnRelease) {
    uitest::UiWorld u;
    SoundService svc(u);
    Object* canvas = u.world.createObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* go = u.world.createObject("Go", canvas);
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    // A button that also sounds its release itself, as the worker panel's do.
    button->onClick.AddListener([&] { svc.s->Released(); });
    // Keeps only the press and release clips, in the order played, so other sounds such as the
    // music do not disturb the comparison.
    auto played = [&] {
        std::vector<std::string> effects;
        for (auto& c : u.audio->playedClips())
            if (c == "pressSound" || c == "releaseSound") effects.push_back(c);
        return effects;
    };

    u.world.input().queue({PointerEvent::Down, 0, {540, 960}});
    u.frames(1);
    EXPECT_EQ(played(), std::vector<std::string>{"pressSound"}) << "heard as the finger goes down";
    u.frames(3);
    u.world.input().queue({PointerEvent::Up, 0, {540, 960}});
    u.frames(1);
    // The release is asked for twice here, by the button's own handling and by the listener's
    // Released call, but it must be heard once.
    EXPECT_EQ(played(), (std::vector<std::string>{"pressSound", "releaseSound"})) << "the release once";

    button->interactable = false;
    EXPECT_EQ(u.tap("/Canvas/Go"), "");
    // The two sounds from the earlier press are still the only ones.
    EXPECT_EQ(played().size(), 2u) << "a button that cannot be pressed is silent";
}

TEST(SoundsController, AnErrorPopupSoundsEachTimeItShows) {
    uitest::UiWorld u;
    SoundService svc(u);
    Object* popup = u.world.createObject("NoMoney");
    // The object is active when the component is added, so the popup counts as shown and sounds
    // right there. Hiding and showing it makes the second sound.
    popup->AddComponent<ErrorPopup>();
    popup->SetActive(false);
    popup->SetActive(true);
    u.frames(1);
    int played = 0;
    for (auto& c : u.audio->playedClips()) played += c == "errorPopup";
    EXPECT_EQ(played, 2);  // once when created shown, once when shown again
}

}  // namespace
