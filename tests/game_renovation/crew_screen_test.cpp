/*
 * Checks the parts of the crew screen that lie around a hire: the price rules, the suggestion that
 * names a missing crew, and the texts about managers. The price functions are called directly with
 * a kind, a floor area and buyer requests, without a scene. The other two run in a CrewScene,
 * where the suggestion has to hand its crew over to the highlight handler, which then picks the
 * tab, the ring and the scroll position.
 */
#include <gtest/gtest.h>

#include "game/renovation/crew_prices.hpp"
#include "game/renovation/managers_info_popup.hpp"
#include "game_renovation/crew_scene.hpp"

namespace crews_test {
namespace {

using WM = WrokerManager;

// Each map passed in stands for one buyer, wrapped as the shared map that the price rules expect.
RequestMapList requests(std::initializer_list<BuyerRequestMap> buyers) {
    RequestMapList out;
    for (const auto& b : buyers) out->push_back(SharedRequestMap(b));
    return out;
}

TEST(CrewPrices, ByFloorAreaWithTheSurchargeOfTheCrewsSpecs) {
    struct Case {
        WM kind;
        int32_t at1000, at1200, at1200Surcharged, at1500;
    };
    // Prices grow in proportion to the floor area and lose any fraction: arch costs 25 at 1000,
    // and at 1500 the 37.5 becomes 37. The surcharge is a tenth, so a handyman at 1200 goes from
    // 600 to 660.
    for (const Case& c : {Case{WM::handyman, 500, 600, 660, 750}, Case{WM::paintingcrew, 200, 240, 264, 300},
                          Case{WM::roofers, 200, 240, 264, 300}, Case{WM::projectmanager, 30, 36, 36, 45},
                          Case{WM::generalcontractor, 20, 24, 24, 30}, Case{WM::landscapearch, 10, 12, 12, 15},
                          Case{WM::arch, 25, 30, 30, 37}}) {
        const bool managerKind = IsManagerKind(c.kind);
        EXPECT_EQ(HirePrice(c.kind, 1000, false), c.at1000) << static_cast<int>(c.kind);
        EXPECT_EQ(HirePrice(c.kind, 1200, false), c.at1200) << static_cast<int>(c.kind);
        // Managers never carry the surcharge, so they are asked for the plain price again and
        // their two columns for 1200 are equal.
        EXPECT_EQ(HirePrice(c.kind, 1200, !managerKind), c.at1200Surcharged) << static_cast<int>(c.kind);
        EXPECT_EQ(HirePrice(c.kind, 1500, false), c.at1500) << static_cast<int>(c.kind);
    }

    // A request already met still counts; a request of another spec does not; managers never.
    const RequestMapList kitchenDone = requests({{{BuyerRequest::fixPaint, true}}, {{BuyerRequest::fixKitchen, false}}});
    EXPECT_TRUE(HireSurchargeApplies(WM::handyman, kitchenDone));
    EXPECT_TRUE(HireSurchargeApplies(WM::kitchenspecialist, kitchenDone));
    EXPECT_TRUE(HireSurchargeApplies(WM::paintingcrew, kitchenDone));
    EXPECT_FALSE(HireSurchargeApplies(WM::floorlayers, kitchenDone));
    EXPECT_FALSE(HireSurchargeApplies(WM::roofers, kitchenDone));
    EXPECT_FALSE(HireSurchargeApplies(WM::arch, kitchenDone));
}

TEST(CrewSuggestion, NamesTheMissingCrewAndLeadsToItsCard) {
    struct Case {
        const char* text;
        Workers w;
        bool scrolls;
    };
    // The text alone decides the crew. Where a handyman is the alternative, the specialist is the
    // one highlighted; the handyman alone maps to Workers::none, so no ring lights up and the list
    // stays at its start.
    for (const Case& c : {Case{"Painting Crew", Workers::paintingCrew, true},
                          Case{"Floor Layers or Handyman", Workers::floorLayers, false},
                          Case{"Bathroom Specialist or Handyman", Workers::bathroomSpecialist, false},
                          Case{"Kitchen Specialist or Handyman", Workers::kitchenSpecialist, false},
                          Case{"Roofers", Workers::roofers, true}, Case{"Landscaper", Workers::landscaraper, true},
                          Case{"Handyman", Workers::none, false}}) {
        CrewScene s("crew-suggest");
        s.house();
        s.suggestion->object().SetActive(true);
        s.suggestion->NeedMoreWorkersManagers(c.text);
        EXPECT_EQ(s.suggestion->w, c.w) << c.text;
        EXPECT_EQ(s.suggestion->body->text, std::string("Hire the ") + c.text + " first.");
        EXPECT_FALSE(s.suggestion->okButton->activeSelf());

        // Starts from the wrong tab, so that the checks below prove ConfirmButton brings the
        // workers tab back.
        s.highlights->SwitchToManagersTab();
        s.suggestion->ConfirmButton();
        EXPECT_TRUE(s.crewScreen->activeSelf());
        EXPECT_TRUE(s.highlights->WorkersContent->activeSelf());
        EXPECT_FALSE(s.highlights->ManagersContent->activeSelf());
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(s.highlights->highlights[i]->activeSelf(), i == static_cast<int>(c.w)) << c.text << i;
        // The scroll to the far end is given time to finish before its final position of 1 is
        // compared.
        s.frames(0.6);
        EXPECT_EQ(s.highlights->workersScroll->horizontalNormalizedPosition, c.scrolls ? 1.0f : 0.0f) << c.text;

        // Closing the screen has to forget the highlighted crew, or the next visit would open with
        // an old ring still lit.
        s.crewScreen->SetActive(false);
        EXPECT_EQ(s.highlights->localW, Workers::none);
        EXPECT_FALSE(s.highlights->highlights[0]->activeSelf());
    }
}

TEST(ManagersInfo, EachKeyHasItsTextsAndAnUnknownKeyKeepsTheLast) {
    CrewScene s("crew-info");
    eng::Object* o = s.hidden(s.canvas, "Info");
    auto* info = o->AddComponent<ManagersInfoPopup>();
    info->titleText = s.label(o, "Title");
    info->bodyText = s.label(o, "Body");
    info->managersHighlights = {s.w.createObject("Ring", o)};
    info->OpenPopup("la");
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(info->titleText->text, "Landscape Architect");
    EXPECT_EQ(info->bodyText->text, "Speeds up and reduces costs of curb appeal.");
    // An unknown key leaves the texts of the previous call in place instead of clearing them.
    info->OpenPopup("x");
    EXPECT_EQ(info->titleText->text, "Landscape Architect");
    s.frames(0.3);
    EXPECT_FALSE(info->managersHighlights[0]->activeSelf());
}

}  // namespace
}  // namespace crews_test
