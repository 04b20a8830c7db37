// The game scene's house cards and house screen as the player's fonts draw them, at the
// default window size and at the layout's full size: a label that wraps, overflows its box
// or touches its gauge shows up here.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string_view>

#include "engine/audio/audio_device.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/label_layout.hpp"
#include "platform/sdl/sdl_context.hpp"

namespace {

using namespace eng;

const int kWindowWidths[] = {450, 1080};  // the default window, and the layout's own size

struct ScreenLabels : ::testing::Test {
    plat::sdl::SdlContext sdl{false};
    plat::sdl::FontCache fonts;
    Prefs prefs;
    World world;
    Object* details = nullptr;

    void SetUp() override {
        Log::setEcho(false);
        Prefs::setCurrent(&prefs);
        world.makeCurrent();
        world.setService<AudioDevice>(std::make_unique<NullAudioDevice>());
        world.loadSceneNow("Gameplay");
        world.find("/Gameplay/Canvas/Details")->SetActive(true);
        world.frame(1.0 / 30);
        details = world.find("/Gameplay/Canvas/Details/HouseDetails");
    }
    void TearDown() override { Prefs::setCurrent(nullptr); }

    // Pixels per layout unit in a window of that width (the layout is 1080 wide).
    static float scaleFor(int windowWidth) { return static_cast<float>(windowWidth) / ui::kReferenceWidth; }

    // The label's text as drawn at scale k, in layout units, unwrapped.
    float drawnWidth(const Text& t, float k) { return plat::sdl::layoutLabel(t, fonts, 0, 0, k).width / k; }

    void expectOneLineInside(const Text& t, float k) {
        const Rect r = ui::worldRect(t.object());
        EXPECT_EQ(plat::sdl::layoutLabel(t, fonts, r.w * k, r.h * k, k).lines, 1);
        EXPECT_LE(drawnWidth(t, k), r.w);
    }

    // Puts into the label the address of the scene's pool that takes the most room there.
    void showWidestAddress(Text& label, float k) {
        std::string widest;
        float most = -1;
        for (const std::string& a : world.find("/Gameplay/GameController")->GetComponent<game::GameController>()->addressPool) {
            label.text = a;
            if (float w = drawnWidth(label, k); w > most) most = w, widest = a;
        }
        label.text = widest;
    }
};

// The details screen whole, and the house cards of the listing and the purpose screen, with
// their badges shown and filled with the longest values they take.
TEST_F(ScreenLabels, EveryHouseCardLabelStaysOnOneLineInsideItsBox) {
    const std::pair<const char*, const char*> cards[] = {{"/Gameplay/Canvas/Details/HouseDetails", "."},
                                                         {"/Gameplay/Canvas/Listing/Scroll/Entries/EntryTemplate", "Card"},
                                                         {"/Gameplay/Canvas/Purpose/HousePurpose", "Card"}};
    const std::pair<const char*, const char*> filled[] = {
        {"Card/Price", "1,250,000"}, {"Card/Bedrooms", "5bd"}, {"Card/Bathrooms", "4ba"}, {"Card/Space", "3,250 sqft"}};
    for (const auto& [path, checked] : cards) {
        Object* card = world.find(path);
        ASSERT_NE(card, nullptr) << path;
        card->SetActive(true);
        for (Object* badge : card->Find("Card")->children()) badge->SetActive(true);
        world.frame(1.0 / 30);
        for (const auto& [label, text] : filled) card->Find(label)->GetComponent<Text>()->text = text;
        for (int width : kWindowWidths) {
            const float k = scaleFor(width);
            showWidestAddress(*card->Find("Card/Address")->GetComponent<Text>(), k);
            Object* part = std::string_view(checked) == "." ? card : card->Find(checked);
            for (Text* t : part->GetComponentsInChildren<Text>(true)) {
                if (t->text.empty()) continue;
                SCOPED_TRACE(testing::Message() << "window " << width << ": " << t->object().path() << " \"" << t->text << "\"");
                expectOneLineInside(*t, k);
            }
        }
    }
}

TEST_F(ScreenLabels, GaugeTitlesKeepClearOfTheirBars) {
    for (int width : kWindowWidths) {
        const float k = scaleFor(width);
        int rows = 0;
        for (Object* row : details->Find("Gauges")->children()) {
            Object* title = row->Find("Title");
            if (!title) continue;
            ++rows;
            const Text& t = *title->GetComponent<Text>();
            SCOPED_TRACE(testing::Message() << "window " << width << ": " << t.text);
            const float textEnd = ui::worldRect(*title).x + drawnWidth(t, k);
            EXPECT_LE(textEnd + 20, ui::worldRect(*row->Find("Bar")).x);
        }
        EXPECT_EQ(rows, 6);
    }
}

// The gauges show a letter for each grade; the legend says what each one means.
TEST_F(ScreenLabels, TheDetailsLegendExplainsEveryGradeLetter) {
    Object* legend = details->Find("Gauges/Legend");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->activeInHierarchy());
    std::set<std::string> explained;
    for (Object* item : legend->children()) {
        ASSERT_TRUE(item->Find("Chip/Letter") && item->Find("Meaning")) << item->name;
        const Text* letter = item->Find("Chip/Letter")->GetComponent<Text>();
        EXPECT_FALSE(item->Find("Meaning")->GetComponent<Text>()->text.empty()) << letter->text;
        explained.insert(letter->text);
    }
    EXPECT_EQ(explained, (std::set<std::string>{"D", "S", "I", "H"}));
}

TEST_F(ScreenLabels, TheHouseScreenNamesAnyHouseOnOneLine) {
    Object* info = world.find("/Gameplay/Canvas/HouseScreen/Info");
    ASSERT_NE(info, nullptr);
    Text* address = info->Find("Address")->GetComponent<Text>();
    Text* place = info->Find("Place")->GetComponent<Text>();
    Text* purpose = info->Find("Purpose/Label")->GetComponent<Text>();
    place->text = "10 / 10";
    for (int width : kWindowWidths) {
        const float k = scaleFor(width);
        SCOPED_TRACE(testing::Message() << "window " << width);
        showWidestAddress(*address, k);
        expectOneLineInside(*address, k);
        expectOneLineInside(*place, k);
        for (const char* p : {"FOR SALE", "FOR RENT", "SOLD"}) {
            purpose->text = p;
            expectOneLineInside(*purpose, k);
        }
    }
}

}  // namespace
