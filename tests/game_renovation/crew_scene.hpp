/*
 * Extends the market scene with hiring and work-strip objects that are already wired to each
 * other, so that tests can call their methods directly. Construction runs in a fixed order: the
 * shared popups, the strip that points at them, the crew screen with its suggestion, and finally
 * one frame for the new components. A test then puts a house on the panel with house(), shows the
 * screen with openCrewScreen(), fills the strip with icon() and moves time on with frames().
 */
#pragma once
// The market in miniature with what hiring and the work strip need: the strip with an icon
// template, the finish-now popup, the crew screen with its tabs, the crew suggestion, and the
// wallet's popups.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "game/renovation/crew_suggestion_popup.hpp"
#include "game/renovation/finish_task_now_popup.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/renovation/wroker_manager_hud.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game_market_buy/market_scene.hpp"

namespace crews_test {

using namespace game;
using market_test::MarketScene;

struct CrewScene : MarketScene {
    explicit CrewScene(const std::string& name) : MarketScene(name) {
        // The animator of the icon template looks its controller up by the name hud_icon, so the
        // file has to be in the assets of this test before buildStrip() runs. Without options
        // copy_file throws if the target exists, so the scene needs a fresh directory.
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "hud_icon.json",
                                   g.dir / "assets" / "animators" / "hud_icon.json");
        notes = w.createObject("Notes")->AddComponent<LocalNotificationManager>();
        noMoney = hidden(canvas, "NoMoney");
        noGems = hidden(canvas, "NoGems");
        errorPopup = hidden(canvas, "Error");
        loading = hidden(canvas, "Loading");
        workshop = hidden(canvas, "Workshop");
        // The game controller and the finish-now popup share this one object, so a test can check
        // noGems whichever of them opened it.
        gc->noGemsPopups = noGems;
        gc->rainPopup = rainPopup = hidden(canvas, "RainPopup");
        buildStrip();
        buildCrewScreen();
        w.frame(1.0 / 30);
    }

    void buildStrip() {
        eng::Object* strip = w.createObject("HUD", canvas);
        hud = strip->AddComponent<HUDManager>();
        eng::Object* f = hidden(canvas, "FinishNow");
        finish = f->AddComponent<FinishTaskNowPopup>();
        finish->loading = w.createObject("Loading", f);
        finish->noMoreGemsPopup = noGems;
        hud->finishTaskNowPopup = f;
        hud->finishTaskPopupBodyText = label(f, "Question");
        hud->finishTaskPopupPriceText = label(f, "Price");
        hud->instBoxHUD = hidden(canvas, "Box");
        hud->instArrowHUD = hidden(canvas, "Arrow");

        // Kept out of the strip so that it does not count as an icon.
        iconTemplate = hidden(canvas, "IconTemplate");
        auto* icon = iconTemplate->AddComponent<WrokerManagerHUD>();
        auto* anim = iconTemplate->AddComponent<eng::Animator>();
        anim->controller = "hud_icon";
        icon->WorkerManagerSprite = w.createObject("Picture", iconTemplate)->AddComponent<eng::Image>();
        icon->SuspendedWrokerManagerSprite = w.createObject("Grey", iconTemplate)->AddComponent<eng::Image>();
        icon->timerBackground = w.createObject("TimerBG", iconTemplate);
        icon->timerText = label(icon->timerBackground.get(), "Time");
        icon->activeElements = {icon->WorkerManagerSprite->objectPtr()};
        icon->doneElements = {hidden(iconTemplate, "Done")};
        icon->suspendedElement = {hidden(iconTemplate, "Hold"), icon->SuspendedWrokerManagerSprite->objectPtr()};
        icon->button = iconTemplate->AddComponent<eng::Button>();
    }

    void buildCrewScreen() {
        crewScreen = hidden(canvas, "Crew");
        highlights = crewScreen->AddComponent<WorkerHighlightHandler>();
        highlights->leftTab = w.createObject("ManagersTabOn", crewScreen);
        highlights->rightTab = w.createObject("WorkersTabOn", crewScreen);
        highlights->WorkersContent = w.createObject("Workers", crewScreen);
        highlights->ManagersContent = w.createObject("Managers", crewScreen);
        highlights->workersScroll = highlights->WorkersContent->AddComponent<eng::ScrollRect>();
        // One ring for each crew, indexed by the value of Workers. Workers::none has no ring, so
        // highlighting it lights nothing.
        for (int i = 0; i < 7; ++i)
            highlights->highlights.push_back(hidden(highlights->WorkersContent.get(), ("Ring" + std::to_string(i)).c_str()));

        eng::Object* s = hidden(canvas, "Suggestion");
        suggestion = s->AddComponent<CrewSuggestionPopup>();
        suggestion->body = label(s, "Body");
        suggestion->okButton = w.createObject("OK", s);
        suggestion->renovationCrewScreen = crewScreen;
        // The crew name goes between prefix and postfix, so "Roofers" reads "Hire the Roofers
        // first." The inner spaces belong to these two strings.
        suggestion->defautPopupMessagePrefix = "Hire the ";
        suggestion->defautPopupMessagePostfix = " first.";
    }

    // A house in progress on screen with the given floor area.
    HouseBaseValueHolder* house(int32_t space = 1200) {
        // The floor area is held by the house record and by the panel, and both are set to the
        // same value here. Hire prices scale with it, 1000 being the area at which the base prices
        // apply.
        HouseBaseValueHolder* h = addHouse("hg3c1_100001");
        h->space = space;
        panel->space = space;
        return h;
    }
    void openCrewScreen() {
        crewScreen->SetActive(true);
        // One frame gives the cards a chance to react to being shown before a test reads their
        // price or badge.
        w.frame(1.0 / 30);
    }

    // An icon as the strip makes one.
    WrokerManagerHUD* icon(WrokerManager kind, bool personal = false, HandyManType hmt = HandyManType::none) {
        auto* t = iconTemplate->GetComponent<WrokerManagerHUD>();
        // The copy becomes a child of the strip, which is what makes it count as an icon. The
        // template is hidden, so the copy has to be switched on before use.
        WrokerManagerHUD* i = w.Instantiate(*t, &hud->object());
        i->object().SetActive(true);
        i->object().GetComponent<eng::Animator>()->Rebind();
        const bool manager = static_cast<int>(kind) >= 7;
        // Managers get an empty grey picture, while crews get one to show when their job is
        // suspended.
        i->FillValues(eng::Picture("worker"), manager ? eng::Picture() : eng::Picture("worker_grey"), kind, manager,
                      personal, hmt);
        return i;
    }
    // The argument is simulated time in seconds, not a number of frames.
    void frames(double seconds) { g.runFor(seconds); }

    LocalNotificationManager* notes;
    // Plain pointers without default values: they are set while the constructor runs, so
    // buildStrip() and buildCrewScreen() may read only those assigned before them.
    eng::Object *noMoney, *noGems, *errorPopup, *loading, *workshop, *rainPopup, *iconTemplate, *crewScreen;
    HUDManager* hud;
    FinishTaskNowPopup* finish;
    WorkerHighlightHandler* highlights;
    CrewSuggestionPopup* suggestion;
};

}  // namespace crews_test
