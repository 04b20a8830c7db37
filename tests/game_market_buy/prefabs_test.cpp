// The market's prefabs placed in a scene the way the game scene places them, driven by taps.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/layout.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/house_details_attributes_logic.hpp"
#include "game/market/house_specs_applier.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/market/game_controller.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game_profile/game_world.hpp"

namespace market_test {
namespace {

namespace fs = std::filesystem;

// Components find each other by absolute path, so renaming or moving an object here means changing
// each path that names it. EntryTemplate starts inactive and is what the controller's
// houseTemplate points to; the entries the player sees are siblings of it under Entries. The
// noMoneyPopup and errorPopup fields share one NoMoney object, so this scene can't tell those two
// outcomes apart. The arrows are wired by component and method name, as text. The raw string ends
// at the first closing parenthesis followed by a double quote, so the JSON must not contain that
// pair.
const char* kScene = R"({"objects": [
 {"name": "Gameplay", "children": [
  {"name": "Camera", "components": [{"type": "GrayscaleEffect", "enabled": false}]},
  {"name": "HouseCanvas", "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera"}], "children": [
   {"name": "HouseImage", "rect": {"anchorMin": {"x": 0.5, "y": 0.5}, "anchorMax": {"x": 0.5, "y": 0.5},
     "pivot": {"x": 0.5, "y": 0.5}, "size": {"x": 1000, "y": 750}}, "tag": "houseBase",
    "components": [{"type": "Image"}, {"type": "HouseBaseValueHolder", "houseImage": "/Gameplay/HouseCanvas/HouseImage",
      "cam": "/Gameplay/Camera", "soldSign": "/Gameplay/Canvas/HouseScreen/Signs/Sold",
      "rentedSign": "/Gameplay/Canvas/HouseScreen/Signs/Rented"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
   {"prefab": "HouseScreen", "name": "HouseScreen",
    "set": {"NextArrow": {"Button": {"onClick": [{"target": "/Gameplay/GameController", "component": "GameController", "method": "NextButton"}]}},
            "PreviousArrow": {"Button": {"onClick": [{"target": "/Gameplay/GameController", "component": "GameController", "method": "PreviousButton"}]}}}},
   {"prefab": "Screen", "name": "Listing", "active": false, "set": {"Header/Title": {"Text": {"text": "Houses for Sale"}}},
    "children": [
     {"name": "Scroll", "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}, "pivot": {"x": 0.5, "y": 1}, "size": {"x": 0, "y": -190}},
      "components": [{"type": "RectMask"}, {"type": "ScrollRect", "content": "/Gameplay/Canvas/Listing/Scroll/Entries", "vertical": true, "horizontal": false}],
      "children": [
       {"name": "Entries", "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 0}, "pivot": {"x": 0.5, "y": 0}, "size": {"x": 0, "y": 0}},
        "components": [{"type": "VerticalLayoutGroup", "spacing": 30, "childAlignment": "UpperCenter",
                        "padding": {"left": 0, "right": 0, "top": 30, "bottom": 30}},
                       {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
        "children": [
         {"prefab": "ListingEntry", "name": "EntryTemplate", "active": false,
          "set": {".": {"HouseAttributesLogic": {"houseListingScreen": "/Gameplay/Canvas/Listing",
             "houseDetailsScreen": "/Gameplay/Canvas/Details", "houseObjectiveScreen": "/Gameplay/Canvas/Purpose",
             "noMoneyPopup": "/Gameplay/Canvas/NoMoney", "errorPopup": "/Gameplay/Canvas/NoMoney",
             "houseParent": "/Gameplay/HouseCanvas"}}}}]}]}]},
   {"prefab": "Screen", "name": "Details", "active": false, "set": {"Header/Title": {"Text": {"text": "House Details"}}},
    "children": [{"prefab": "HouseDetails", "name": "HouseDetails"}]},
   {"prefab": "Popup", "name": "Purpose", "active": false, "set": {"Window/Header/Title": {"Text": {"text": "Sell or Rent?"}}},
    "children": [{"prefab": "HousePurpose", "name": "HousePurpose",
                  "set": {".": {"HouseObjectiveLogic": {"closeButton": "/Gameplay/Canvas/Purpose/Window/CloseButton"}}}}]},
   {"prefab": "Popup", "name": "NoMoney", "active": false}]},
  {"name": "GameController", "components": [{"type": "GameController",
    "houseTemplate": "/Gameplay/Canvas/Listing/Scroll/Entries/EntryTemplate",
    "houseParent": "/Gameplay/Canvas/Listing/Scroll/Entries", "houseListingScreen": "/Gameplay/Canvas/Listing",
    "houseBase": "/Gameplay/HouseCanvas/HouseImage", "houseBaseParent": "/Gameplay/HouseCanvas",
    "currentActiveHouse": "/Gameplay/Canvas/HouseScreen", "cam": "/Gameplay/Camera",
    "soldSign": "/Gameplay/Canvas/HouseScreen/Signs/Sold", "rentedSign": "/Gameplay/Canvas/HouseScreen/Signs/Rented",
    "signs": "/Gameplay/Canvas/HouseScreen/Signs",
    "NextButtonObject": "/Gameplay/Canvas/HouseScreen/NextArrow", "PreviousButtonObject": "/Gameplay/Canvas/HouseScreen/PreviousArrow",
    "swipeHouse1": "/Gameplay/Canvas/HouseScreen/SwipeCanvas/swipeHouse1",
    "swipeHouse2": "/Gameplay/Canvas/HouseScreen/SwipeCanvas/swipeHouse2",
    "swipeHouse3": "/Gameplay/Canvas/HouseScreen/SwipeCanvas/swipeHouse3",
    "swipeCanvas": "/Gameplay/Canvas/HouseScreen/SwipeCanvas", "houseBaseCanvas": "/Gameplay/HouseCanvas",
    "Swiper": "/Gameplay/Canvas/HouseScreen/SwipeCanvas",
    "addressPool": ["12 Elm Street", "4 Oak Lane", "301 Birch Road"]}]}]}]})";

// Presses and releases at the centre of the object at path and returns the path of whatever the
// event system reports as clicked. Comparing the result with the requested path shows that the tap
// reached that object and not something else. An empty string means nothing was clicked, and a
// hidden or absent object gives a "<not shown ...>" text, so a failed comparison explains itself.
std::string tap(eng::World& w, const std::string& path) {
    eng::Object* o = w.find(path);
    // An object that is active itself but sits under a hidden parent is not shown either, hence
    // the check through the whole hierarchy.
    if (!o || !o->activeInHierarchy()) return "<not shown " + path + ">";
    const eng::Vec2 c = eng::ui::worldRect(*o).center();
    auto* es = eng::ui::EventSystem::of(w);
    // Without this, a tap that hits nothing would return the object clicked by the previous tap.
    es->clearLastClick();
    w.input().queue({eng::PointerEvent::Down, 0, c});
    w.frame(1.0 / 30);
    w.input().queue({eng::PointerEvent::Up, 0, c});
    w.frame(1.0 / 30);
    return es->lastClick() ? es->lastClick()->path() : "";
}

// Follows one purchase through the real prefabs: listing, details, purpose, lease term, and back
// to the game with one rented house. Each step relies on the screen opened by the one before, so
// the checks that a screen is open are ASSERTs: once one fails, later taps would have nothing to
// hit.
TEST(MarketPrefabs, ListingDetailsAndPurposeWorkThroughTaps) {
    gametest::GameWorld g("prefabs");
    const fs::path assets = eng::defaultAssetsDir();
    fs::copy(assets / "prefabs", g.dir / "assets" / "prefabs");
    fs::copy(assets / "animators", g.dir / "assets" / "animators", fs::copy_options::overwrite_existing);
    fs::create_directories(g.dir / "assets" / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before loadSceneNow reads it.
    std::ofstream(g.dir / "assets" / "scenes" / "MarketTest.json") << kScene;
    // tap asks the world for its event system, so one has to be installed before the first tap.
    eng::ui::EventSystem::install(g.world);
    g.signInByDevice();
    g.wallet->cash = 250000;
    g.wallet->levelHouseGeneration = 3;

    auto* tuning = g.managers->AddComponent<game::InGameValuesHolder>();
    tuning->numberOfHousesToPredict = 3;
    auto* pictures = g.managers->AddComponent<game::HousesHolderManager>();
    auto* prediction = g.managers->AddComponent<game::PredictionValues>();
    // Each key goes into both the prediction buffer and the picture index, so the three entries
    // have their pictures from the start. This has to be done before the scene loads, because the
    // listing is built from the buffer while the game scene begins.
    for (const char* k : {"hg1c2", "hr2c3", "hg3c1"}) {
        pictures->houseIndexer[k] = eng::Picture(k);
        prediction->predictedValuesBuffer.push_back(k);
    }
    g.world.loadSceneNow("MarketTest");
    ASSERT_TRUE(g.runUntil([&] { return g.logged("beginGameScene"); }));
    g.runFor(0.2);

    eng::World& w = g.world;
    const std::string entries = "/Gameplay/Canvas/Listing/Scroll/Entries";
    ASSERT_TRUE(w.find("/Gameplay/Canvas/Listing")->activeSelf());
    // Passing false leaves out inactive objects, which keeps the hidden EntryTemplate out of the
    // count of three.
    auto shown = w.find(entries)->GetComponentsInChildren<game::HouseAttributesLogic>(false);
    ASSERT_EQ(shown.size(), 3u);
    game::HouseAttributesLogic* first = shown[0];
    // Entries appear in the order of the buffer, so the first one shows the first key pushed.
    EXPECT_EQ(first->houseImage->sprite.name, "hg1c2");
    EXPECT_EQ(first->bedroomsCount->text.back(), 'd');
    const std::string firstPath = first->object().path();

    EXPECT_EQ(tap(w, firstPath + "/Card/DetailsButton"), firstPath + "/Card/DetailsButton");
    ASSERT_TRUE(w.find("/Gameplay/Canvas/Details")->activeSelf());
    auto* details = w.find("/Gameplay/Canvas/Details/HouseDetails")->GetComponent<game::HouseDetailsAttributesLogic>();
    EXPECT_EQ(details->D_housePrice->text, first->housePrice->text);
    auto* paint = details->paint->GetComponent<game::HouseSpecsApplier>();
    // The bar fills over time, so it gets a second to arrive. paintValue is a percentage and
    // fillAmount a fraction: a value of 80 should end near 0.8, with 0.04 allowed either way.
    g.runFor(1.0);
    EXPECT_NEAR(paint->filler->fillAmount, first->paintValue * 0.01f, 0.04f);
    EXPECT_NE(paint->status->text, "");

    // Price and ID are copied now because the entry is destroyed soon after the purchase, and both
    // are compared after that point or close to it.
    const int32_t price = first->price;
    const std::string id = first->houseID;
    // Buy opens the purpose popup and charges nothing yet. The price is generated, not set by the
    // test, so it has to fit within the 250000 in the wallet; a higher one would bring up NoMoney
    // instead.
    tap(w, "/Gameplay/Canvas/Details/HouseDetails/BuyButton");
    EXPECT_EQ(g.wallet->cash, 250000);  // spent with the choice of purpose
    ASSERT_TRUE(w.find("/Gameplay/Canvas/Purpose")->activeSelf());
    g.runFor(0.3);  // the popup has opened
    EXPECT_TRUE(w.find("/Gameplay/Canvas/Purpose/Window/CloseButton")->activeSelf());  // nothing paid yet
    tap(w, "/Gameplay/Canvas/Purpose/HousePurpose/Select/RentButton");
    ASSERT_TRUE(w.find("/Gameplay/Canvas/Purpose/HousePurpose/Term")->activeSelf());
    EXPECT_EQ(w.find("/Gameplay/Canvas/Purpose/HousePurpose/Term/Years")->GetComponent<eng::Text>()->text, "1 year");
    // Confirming the term is the step that charges the player. The term was never changed, so the
    // default of 1 year is what gets logged.
    tap(w, "/Gameplay/Canvas/Purpose/HousePurpose/Term/ConfirmButton");
    EXPECT_EQ(g.wallet->cash, 250000 - price);
    EXPECT_TRUE(g.logged("Choose term 1 Years "));
    // Long enough for the popup to close and for the bought entry to be removed from the listing.
    g.runFor(1.0);
    EXPECT_FALSE(w.find("/Gameplay/Canvas/Purpose")->activeSelf());
    EXPECT_FALSE(w.find("/Gameplay/Canvas/Details")->activeSelf());

    auto* panel = game::CurrentActiveHouses::Instance();
    ASSERT_EQ(panel->activeHouses.size(), 1u);
    EXPECT_EQ(panel->activeHouses[0]->GetComponent<game::HouseBaseValueHolder>()->houseID, id);
    // Looks at each child's own active flag, because the listing above them may be hidden by now.
    // The inactive template adds nothing, so the count is two untouched entries plus one
    // replacement.
    int listed = 0;
    for (eng::Object* c : w.find(entries)->children()) listed += c->activeSelf() ? 1 : 0;
    EXPECT_EQ(listed, 3);  // the bought entry replaced, the replacement waiting for its picture
}

}  // namespace
}  // namespace market_test
