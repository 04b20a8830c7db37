/*
 * Builds the object tree that the market tests run on, wiring by hand the references between
 * components. MarketScene sets up the houses in progress and the controller that moves between
 * them, and ListingScene adds the screens through which a house is found, inspected and bought.
 * Both constructors end by running one frame, so a test starts with components that have been
 * through a frame with their fields filled in. Tests then call component methods directly and read
 * results through the raw pointers kept here, which point to objects living in the world owned by
 * g.
 */
#pragma once
// The game scene's market in miniature, built in code: the controller with its arrows and
// slide canvas, the house panel, the open house, the house-base template, and a signed-in
// player on the embedded backend.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "engine/ui/button.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/house_details_attributes_logic.hpp"
#include "game/market/house_specs_applier.hpp"
#include "game/market/prediction_values.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/ui/ui_dragger.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game_profile/game_world.hpp"

namespace market_test {

using namespace game;

// The constructor creates objects before the components that refer to them. A new component should
// likewise have its fields set before the closing frame.
struct MarketScene {
    explicit MarketScene(const std::string& name) : g(name), w(g.world) {
        // copy_file fails if the target exists or its folder is missing, so the world's directory
        // must already have assets/animators without this file. It has to be in place before the
        // animator is bound further down.
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "swiper.json",
                                   g.dir / "assets" / "animators" / "swiper.json");
        g.signInByDevice();
        tuning = w.createObject("Tuning")->AddComponent<InGameValuesHolder>();
        tuning->houseExpirationTimerInSeconds = 300;
        tuning->freshHouseValueDecrease = 0.1f;
        // Matches the four offer rows created for the open house below; change both together.
        tuning->offersCount = 4;
        pictures = w.createObject("Pictures")->AddComponent<HousesHolderManager>();
        rentals = w.createObject("Rentals")->AddComponent<PlayerRentHouseLogic>();

        root = w.createObject("Gameplay");
        canvas = w.createObject("Canvas", root);
        // Hidden, so the open house starts closed. The panel, the house record and the controller
        // all refer to this same object.
        openHouseObject = hidden(canvas, "OpenHouse");
        openHouse = openHouseObject->AddComponent<OpenHouseLogic>();
        openHouse->closeButton = w.createObject("Close", openHouseObject);
        for (int i = 0; i < 6; ++i) openHouse->BuyersImages.push_back(eng::Picture("buyer" + std::to_string(i)));
        for (int i = 0; i < 4; ++i)
            openHouse->OffersObjects.push_back(
                w.createObject("Offer" + std::to_string(i), openHouseObject)->AddComponent<OfferAttributesLogic>());

        eng::Object* panelObject = w.createObject("Panel", canvas);
        panel = panelObject->AddComponent<CurrentActiveHouses>();
        panel->TimerText = label(panelObject, "Timer");
        panel->timerBackground = w.createObject("TimerBG", panelObject)->AddComponent<eng::Image>();
        panel->houseValueText = label(panelObject, "Value");
        panel->houseValueTextText = label(panelObject, "Caption");
        panel->houseSpentText = label(panelObject, "Spent");
        panel->openHouseScreen = openHouseObject;

        cam = w.createObject("Camera", root);
        gray = cam->AddComponent<eng::GrayscaleEffect>();
        // Off at the start, so a test that finds it enabled knows the game switched it on.
        gray->setEnabled(false);
        soldSign = hidden(root, "Sold");
        rentedSign = hidden(root, "Rented");
        signs = w.createObject("Signs", root);
        defaultBG = w.createObject("DefaultBG", root);

        houseCanvasObject = w.createObject("HouseCanvas", root);
        houseCanvas = houseCanvasObject->AddComponent<eng::Canvas>();
        // Serves as both the template and the first house: addHouse fills this object before it
        // makes any copies.
        houseBase = w.createObject("HouseBase", houseCanvasObject);
        houseBase->tag = "houseBase";
        houseBase->AddComponent<eng::Image>();
        auto* record = houseBase->AddComponent<HouseBaseValueHolder>();
        record->houseImage = houseBase->GetComponent<eng::Image>();
        record->openHouseScreen = openHouseObject;
        record->defaultBG = defaultBG;
        record->cam = cam;
        record->soldSign = soldSign;
        record->rentedSign = rentedSign;
        // Has to follow the assignments above, because it works from openHouseScreen.
        record->Awake();  // links the open house, as a record waking in the scene does

        slideObject = w.createObject("SlideCanvas", root);
        slideCanvas = slideObject->AddComponent<eng::Canvas>();
        // The slide canvas starts disabled while the house canvas is left as created.
        slideCanvas->setEnabled(false);
        // The order counts: slides[0] to slides[2] become swipeHouse1 to swipeHouse3, and
        // slidePicture uses the same indexes.
        for (const char* n : {"swipeHouse1", "swipeHouse2", "swipeHouse3"})
            slides.push_back(w.createObject(n, slideObject));
        for (auto* s : slides) s->AddComponent<eng::Image>();
        swiper = slideObject->AddComponent<eng::Animator>();
        // Same name as the swiper.json copied at the start. It is set before Rebind, and the
        // slides already exist under slideObject by then.
        swiper->controller = "swiper";
        swiper->Rebind();
        next = w.createObject("Next", canvas);
        next->AddComponent<eng::Image>();
        previous = w.createObject("Previous", canvas);
        previous->AddComponent<eng::Image>();

        eng::Object* gcObject = w.createObject("GameController", root);
        gc = gcObject->AddComponent<GameController>();
        gc->houseBase = houseBase;
        gc->houseBaseParent = houseCanvasObject;
        gc->currentActiveHouse = panelObject;
        gc->openHouseScreen = openHouseObject;
        gc->defaultBG = defaultBG;
        gc->cam = cam;
        gc->soldSign = soldSign;
        gc->rentedSign = rentedSign;
        gc->signs = signs;
        gc->NextButtonObject = next;
        gc->PreviousButtonObject = previous;
        gc->swipeHouse1 = slides[0];
        gc->swipeHouse2 = slides[1];
        gc->swipeHouse3 = slides[2];
        gc->swipeCanvas = slideCanvas;
        gc->houseBaseCanvas = houseCanvas;
        gc->Swiper = swiper;
        // Run after the controller is fully wired, so whatever components do in their first frame
        // finds a complete scene.
        w.frame(1.0 / 30);
    }

    eng::Text* label(eng::Object* parent, const char* name) {
        return w.createObject(name, parent)->AddComponent<eng::Text>();
    }
    // Creates an inactive object, for screens and signs that start out of sight.
    eng::Object* hidden(eng::Object* parent, const char* name) {
        eng::Object* o = w.createObject(name, parent);
        o->SetActive(false);
        return o;
    }

    // A house in progress as the start-up restore adds one: the template first, copies after,
    // each saved under its key, and the view moved once per house in progress.
    HouseBaseValueHolder* addHouse(const std::string& id, int32_t value = 100000, int32_t spent = 80000) {
        auto* templ = houseBase->GetComponent<HouseBaseValueHolder>();
        HouseBaseValueHolder* h = templ;
        // The first call clears the flag and uses the template itself; later calls copy it. The
        // copy comes from an object that already holds the first house, so the fields below are
        // set on both paths.
        if (templ->isTemplate) templ->isTemplate = false;
        else h = w.Instantiate(*templ, houseCanvasObject);
        h->houseID = id;
        h->valueNumber = value;
        h->spentNumber = spent;
        h->mainTimer = 300;
        h->startMainTimer = true;
        // Taken before the house is added to the list, so the first one gets index 0.
        h->houseIndex = static_cast<int32_t>(panel->activeHouses.size());
        // The part before the underscore is the picture key: "hg3c2_100001" gives "hg3c2". An ID
        // without an underscore is used whole.
        h->object().GetComponent<eng::Image>()->sprite = eng::Picture(id.substr(0, id.find('_')));
        h->UploadToPlayfab(false);
        panel->activeHouses.push_back(eng::Ref<eng::Object>(&h->object()));
        // The count includes the house just added, so the first addition presses the arrow once
        // and the third presses it three times.
        for (size_t i = 0; i < panel->activeHouses.size(); ++i) gc->NextButton();
        return h;
    }

    // Looks at the image's enabled flag and not at whether the object is active, so an arrow
    // counts as hidden when its image is disabled.
    bool arrow(eng::Object* a) const { return a->GetComponent<eng::Image>()->enabled(); }
    // i runs from 0 to 2 and is not checked.
    std::string slidePicture(int i) const { return slides[static_cast<size_t>(i)]->GetComponent<eng::Image>()->sprite.name; }
    // In the order of the panel's list. Each listed object must still exist and carry a
    // HouseBaseValueHolder, since neither is checked.
    std::vector<std::string> houseIDs() const {
        std::vector<std::string> out;
        for (const auto& h : panel->activeHouses) out.push_back(h->GetComponent<HouseBaseValueHolder>()->houseID);
        return out;
    }
    // Returns an empty string when the panel has no current house.
    std::string currentID() const {
        auto* r = panel->currentHouseBaseValueHolderScript.get();
        return r ? r->houseID : "";
    }

    // Must stay declared before w: members are initialised in this order, and w is bound to
    // g.world.
    gametest::GameWorld g;
    eng::World& w;
    InGameValuesHolder* tuning;
    HousesHolderManager* pictures;
    PlayerRentHouseLogic* rentals;
    eng::Object *root, *canvas, *openHouseObject, *cam, *soldSign, *rentedSign, *signs, *defaultBG;
    eng::Object *houseCanvasObject, *houseBase, *slideObject, *next, *previous;
    std::vector<eng::Object*> slides;
    OpenHouseLogic* openHouse;
    CurrentActiveHouses* panel;
    eng::GrayscaleEffect* gray;
    eng::Canvas *houseCanvas, *slideCanvas;
    eng::Animator* swiper;
    GameController* gc;
};

// Adds the listing with its entry template, the details screen with six gauges, the
// purpose screen with the lease-term slider, and the prediction buffer.
struct ListingScene : MarketScene {
    explicit ListingScene(const std::string& name) : MarketScene(name) {
        prediction = w.createObject("Prediction")->AddComponent<PredictionValues>();
        // Number of entries asked for at scene start. Tests that want another count change it
        // before calling BeginGameScene.
        tuning->numberOfHousesToPredict = 3;
        noMoney = hidden(canvas, "NoMoney");
        errorPopup = hidden(canvas, "Error");
        miniLoading = w.createObject("MiniLoading", canvas);

        listing = w.createObject("Listing", canvas);
        entries = w.createObject("Entries", listing);
        // Both builders run before the template is wired, because the template stores the details
        // and purpose screens they create.
        buildDetails();
        buildPurpose();

        // Inactive and first under entries, so shownEntries leaves it out and the first real entry
        // has sibling index 1.
        eng::Object* t = hidden(entries, "EntryTemplate");
        templ = t->AddComponent<HouseAttributesLogic>();
        templ->houseImage = w.createObject("Picture", t)->AddComponent<eng::Image>();
        templ->housePrice = label(t, "Price");
        templ->bedroomsCount = label(t, "Bedrooms");
        templ->BathroomsCount = label(t, "Bathrooms");
        templ->houseSpace = label(t, "Space");
        templ->houseAddress = label(t, "Address");
        templ->houseStyleOneStory = w.createObject("OneStory", t);
        templ->houseStyleTwoStories = w.createObject("TwoStories", t);
        // Hidden in the template, so a normal house needs no change for its entry to show no
        // banner.
        templ->foreclosureBanner = hidden(t, "Foreclosure");
        templ->shortsaleBanner = hidden(t, "ShortSale");
        templ->miniLoading = miniLoading;
        templ->noMoneyPopup = noMoney;
        templ->errorPopup = errorPopup;
        templ->houseListingScreen = listing;
        templ->houseDetailsScreen = details;
        templ->houseObjectiveScreen = purpose;
        templ->houseParent = houseCanvasObject;

        // The controller copies new entries from this template and places them under entries, next
        // to it.
        gc->houseTemplate = t;
        gc->houseParent = entries;
        gc->houseListingScreen = listing;
        gc->noMoneyPopup = noMoney;
        // Just two addresses, so a draw of 1 means "4 Oak Lane". Tests that show more houses and
        // care about addresses supply a longer pool.
        gc->addressPool = {"12 Elm Street", "4 Oak Lane"};
        // A second frame, now with the listing, the prediction buffer and the template in place.
        w.frame(1.0 / 30);
    }

    void buildDetails() {
        details = hidden(canvas, "Details");
        detailsLogic = details->AddComponent<HouseDetailsAttributesLogic>();
        detailsLogic->D_houseImage = w.createObject("Picture", details)->AddComponent<eng::Image>();
        detailsLogic->D_housePrice = label(details, "Price");
        detailsLogic->D_bedroomsCount = label(details, "Bedrooms");
        detailsLogic->D_BathroomsCount = label(details, "Bathrooms");
        detailsLogic->D_houseSpace = label(details, "Space");
        detailsLogic->D_houseAddress = label(details, "Address");
        detailsLogic->D_houseStyleOneStory = w.createObject("OneStory", details);
        detailsLogic->D_houseStyleTwoStories = w.createObject("TwoStories", details);
        // Unlike those of the entry template, these banners start active, so a test that finds
        // them hidden proves that opening the screen switched them off.
        detailsLogic->D_foreclosureBanner = w.createObject("Foreclosure", details);
        detailsLogic->D_shortsaleBanner = w.createObject("ShortSale", details);
        // Pointers to the logic's fields, so the loop can fill them by index. The order of paint,
        // flooring, bathroom, kitchen, roof and curb is also the order of gauges, which tests
        // compare with their lists of specs.
        eng::Ref<eng::Object>* slots[6] = {&detailsLogic->paint,   &detailsLogic->flooring, &detailsLogic->bathroom,
                                           &detailsLogic->kitchen, &detailsLogic->roof,     &detailsLogic->curb};
        for (int i = 0; i < 6; ++i) {
            // This local g hides the member g inside the loop.
            eng::Object* g = w.createObject("Gauge" + std::to_string(i), details);
            auto* applier = g->AddComponent<HouseSpecsApplier>();
            applier->filler = w.createObject("Bar", g)->AddComponent<eng::Image>();
            // Starts empty, so any fill seen later comes from the opening of the screen.
            applier->filler->fillAmount = 0;
            applier->status = label(g, "Grade");
            applier->gauge = w.createObject("Marker", g);
            gauges.push_back(applier);
            *slots[i] = g;
        }
    }

    // Two steps share this screen: select, with the sale and rent buttons, and term, with the
    // slider and its confirm button. Tests press these buttons directly to finish a purchase.
    void buildPurpose() {
        purpose = hidden(canvas, "Purpose");
        select = w.createObject("Select", purpose);
        sale = w.createObject("Sale", select)->AddComponent<eng::Button>();
        rent = w.createObject("Rent", select)->AddComponent<eng::Button>();
        // Hidden at first, so the screen begins with the choice of purpose.
        term = hidden(purpose, "Term");
        eng::Object* sliderObject = w.createObject("Slider", term);
        slider = sliderObject->AddComponent<UIDragger>();
        slider->split = 10;
        slider->handle = w.createObject("Handle", sliderObject);
        confirm = w.createObject("Confirm", term)->AddComponent<eng::Button>();
        // Added once the buttons, both steps and the slider exist. The screen is still inactive,
        // so its references are filled in before it is first opened.
        purposeLogic = purpose->AddComponent<HouseObjectiveLogic>();
        purposeLogic->img_houseImage = w.createObject("Picture", select)->AddComponent<eng::Image>();
        purposeLogic->text_houseValue = label(select, "Price");
        purposeLogic->obj_oneStory = w.createObject("OneStory", select);
        purposeLogic->obj_twoStories = w.createObject("TwoStories", select);
        purposeLogic->text_bedroomsCount = label(select, "Bedrooms");
        purposeLogic->text_bathroomsCount = label(select, "Bathrooms");
        purposeLogic->text_houseSpace = label(select, "Space");
        purposeLogic->text_houseAddress = label(select, "Address");
        purposeLogic->button_sale = sale;
        purposeLogic->button_rent = rent;
        purposeLogic->button_confirmLeaseTerm = confirm;
        purposeLogic->obj_objectiveSelect = select;
        purposeLogic->obj_leaseTerm = term;
        purposeLogic->uiDragger = slider;
        purposeLogic->text_leaseTerm = label(term, "Years");
        purposeLogic->closeButton = w.createObject("Close", purpose);
    }

    // The shown listing entries, in listing order.
    std::vector<HouseAttributesLogic*> shownEntries() const {
        std::vector<HouseAttributesLogic*> out;
        for (eng::Object* c : entries->children())
            if (c->activeSelf())
                if (auto* e = c->GetComponent<HouseAttributesLogic>()) out.push_back(e);
        return out;
    }
    // Writes straight into the index as if the picture had been loaded earlier, so an entry with
    // this key need not wait. To test an arrival, leave the key out and call AddHouse after
    // generating.
    void pictureFor(const std::string& key) { pictures->houseIndexer[key] = eng::Picture(key); }

    PredictionValues* prediction;
    eng::Object *noMoney, *errorPopup, *miniLoading, *listing, *entries, *details, *purpose, *select, *term;
    HouseAttributesLogic* templ;
    HouseDetailsAttributesLogic* detailsLogic;
    // Filled by buildDetails, one per spec, with the same indexes as its slots.
    std::vector<HouseSpecsApplier*> gauges;
    HouseObjectiveLogic* purposeLogic;
    eng::Button *sale, *rent, *confirm;
    UIDragger* slider;
};

}  // namespace market_test
