// The work strip over the house as the game scene lays it out, at its most crowded: six workers
// and four managers side by side must stay on screen, apart, with their labels inside.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/wroker_manager_hud.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/label_layout.hpp"
#include "platform/sdl/sdl_context.hpp"

namespace {

using namespace eng;
using game::WrokerManager;

TEST(WorkStripLayout, TenIconsFitTheScreenApartWithTheirLabelsInside) {
    plat::sdl::SdlContext sdl{false};
    plat::sdl::FontCache fonts;
    Prefs prefs;
    Log::setEcho(false);
    Prefs::setCurrent(&prefs);
    {
        World world;
        world.makeCurrent();
        world.setService<AudioDevice>(std::make_unique<NullAudioDevice>());
        world.loadSceneNow("Gameplay");
        world.frame(1.0 / 30);
        game::HUDManager* strip = game::HUDManager::Instance();
        ASSERT_NE(strip, nullptr);
        // A worker on every spec and every manager: the most one house can show.
        for (WrokerManager k : {WrokerManager::paintingcrew, WrokerManager::floorlayers, WrokerManager::kitchenspecialist,
                                WrokerManager::bathroomspecialist, WrokerManager::landscaper, WrokerManager::roofers,
                                WrokerManager::projectmanager, WrokerManager::generalcontractor, WrokerManager::arch,
                                WrokerManager::landscapearch})
            strip->UpdateWorkerManager(k, false, game::HandyManType::none);
        for (int i = 0; i < 30; ++i) world.frame(1.0 / 30);  // past the enter animation
        const auto icons = strip->icons();
        ASSERT_EQ(icons.size(), 10u);

        for (int width : {450, 1080}) {
            const float k = static_cast<float>(width) / ui::kReferenceWidth;
            float lastRight = 0;
            for (game::WrokerManagerHUD* icon : icons) {
                SCOPED_TRACE(testing::Message() << "window " << width << ": " << icon->object().path());
                for (Object* part : {&icon->object(), icon->timerBackground.get(), icon->suspendedElement[0].get()}) {
                    const Rect r = ui::worldRect(*part);
                    EXPECT_GE(r.x, 0);
                    EXPECT_LE(r.x + r.w, ui::kReferenceWidth);
                }
                const Rect pill = ui::worldRect(*icon->timerBackground);
                EXPECT_GE(pill.x, lastRight + 4) << "touches the icon before it";
                lastRight = pill.x + pill.w;
                // The longest a timer reads, and the held mark.
                Text* timer = icon->timerText.get();
                timer->text = "59:59";
                Text* held = icon->suspendedElement[0]->GetComponentInChildren<Text>(true);
                ASSERT_NE(held, nullptr);
                for (const Text* t : {static_cast<const Text*>(timer), static_cast<const Text*>(held)}) {
                    const Rect box = ui::worldRect(t->object());
                    EXPECT_LE(plat::sdl::layoutLabel(*t, fonts, 0, 0, k).width / k, box.w) << t->text;
                }
            }
        }
    }
    Prefs::setCurrent(nullptr);
}

}  // namespace
