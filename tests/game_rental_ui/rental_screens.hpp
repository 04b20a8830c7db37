/*
 * Builds a small world with the rental screens in it and gives tests the means to stage, open, tap
 * and read them. The constructor copies the assets, places each screen inactive, ties them
 * together and fixes the rental settings and the clock. A test then stages a house with rental(),
 * calls open() and works through row(), tap() and text(). Records are written directly, so staging
 * has to come before open() for the first display to show it. Screens, records and wallet share
 * one world, and time moves on through its frames.
 */
#pragma once
// The rental screens from their prefabs over the market in miniature: the income property
// screen, the detail panel, the gem dialog, the emergency report and the tenant-left notice,
// with rentals staged straight on the records.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "game/renovation/custom_gem_reduction_logic.hpp"
#include "game/rental/emergency_report_logic.hpp"
#include "game/rental/house_rent_detail_logic.hpp"
#include "game/rental/income_property_screen.hpp"
#include "game/rental/tenant_broke_lease_logic.hpp"
#include "game/services/ads_m.hpp"
#include "game_market_buy/market_scene.hpp"

namespace renttest {

namespace fs = std::filesystem;
using namespace game;
using S = RentHouseStatus;

// Holds the screens as plain pointers into the world; the fixture frees none of them itself. The
// listing scene below it supplies the canvas, the wallet, the rentals and addHouse().
struct RentalScreens : market_test::ListingScene {
    explicit RentalScreens(const std::string& name) : ListingScene(name) {
        const fs::path assets = eng::defaultAssetsDir();
        // The prefabs have to be in the test's own asset folder before the first place() call,
        // which loads them by name.
        fs::copy(assets / "prefabs", g.dir / "assets" / "prefabs");
        // Files of the same name may be there already, and without overwrite_existing the copy
        // would throw on them.
        fs::copy(assets / "animators", g.dir / "assets" / "animators", fs::copy_options::overwrite_existing);
        eng::ui::EventSystem::install(w);
        // The scene's canvas object may lack the component, so it is added only when missing and
        // never twice.
        if (!canvas->GetComponent<eng::Canvas>()) canvas->AddComponent<eng::Canvas>();
        ads = w.createObject("Ads")->AddComponent<AdsM>();
        gc->noGemsPopups = hidden(canvas, "NoGems");

        screenObject = place("IncomeProperty");
        screen = screenObject->GetComponent<IncomePropertyScreen>();
        detail = place("RentalDetail")->GetComponent<HouseRentDetailLogic>();
        gems = place("GemConfirmPopup")->GetComponent<CustomGemReductionLogic>();
        report = place("EmergencyReport")->GetComponent<EmergencyReportLogic>();
        notice = place("TenantBrokeLease")->GetComponent<TenantBrokeLeaseLogic>();
        // The references a full scene would carry are set by hand here. The detail panel also
        // needs the way back to the screen, as its buttons act through it.
        screen->houseRentDetail = detail;
        screen->houseObjectiveLogic = purposeLogic;
        screen->gemReductionLogic = gems;
        screen->emergencyReportLogic = report;
        screen->tenantBrokeLeaseLogic = notice;
        detail->incomeProperty = screen;
        rentals->isDataLoaded = true;
        // Shortens a month to 60 seconds, so a one-year lease lasts 720 seconds of test time.
        rentals->monthInSeconds = kMonth;
        rentals->evictTime = 300;
        rentals->fixEmergencyTime = 200;
        rentals->monthToFixEmergency = 2;
        rentals->timeInterval = 1;
        rentals->minMonthToProcEmergencyEvent = 1;
        rentals->maxMonthToProcEmergencyEvent = 3;
        rentals->monthToChangePropertyValue = 6;
        // The dictionary is keyed by the number of the event, and each entry repeats its own
        // event, so key and entry must agree.
        for (RentHouseEvent e : {RentHouseEvent::E_WATER_LEAK, RentHouseEvent::E_WATER_DRIP, RentHouseEvent::E_CLOGGED_TOILET})
            rentals->emergencyEventDict[static_cast<int32_t>(e)] = {e, "Leak " + std::to_string(static_cast<int>(e)),
                                                                     1, 2, eng::Picture("emergency_" + std::to_string(static_cast<int>(e)))};
        // A fixed time makes each derived deadline predictable. The tick mark is set to the
        // world's present time, so the interval is measured from here and not from zero.
        rentals->time = kNow;
        rentals->lastTickInterval = static_cast<float>(w.clock().realtime);
        g.settle();  // the wallet's balances have arrived before a test sets its own
        g.wallet->cash = 1000;
        g.wallet->gems = 20;
        g.wallet->level = 4;
        w.frame(1.0 / 30);
    }

    // Objects are named after their prefab and start inactive, so nothing shows until a test or
    // another screen opens it.
    eng::Object* place(const std::string& prefab) {
        eng::Object* o = w.Instantiate(*w.prefab(prefab), canvas);
        o->name = prefab;
        o->SetActive(false);
        return o;
    }

    static constexpr int32_t kMonth = 60;
    static constexpr int64_t kNow = 1800000000;

    // A house in progress with its rental record in the given state, a one-year lease started
    // now whose timers of that state run from now; no emergency or value change comes soon.
    RentHouse& rental(const std::string& id, S status, int32_t waiting = 0, int32_t value = 100000) {
        // Spent 90,000 in all against the purchase price of 80,000 passed below, which is where
        // the 10,000 repair cost in the tests comes from.
        addHouse(id, value, 90000);
        rentals->AddRentHouse(id, 1, 80000, "3bd", "2ba", "1,200 sqft", "12 Elm Street " + id, true);
        // AddRentHouse has just appended this record, so the last element is the one to stage.
        RentHouse& r = rentals->RentHouses.back();
        const int64_t now = rentals->time;
        r.status = status;
        r.paymentPerMonth = 300;
        r.collectPayment = waiting;
        // With now at 1,800,000,000 the lease ends at 1,800,000,720 and the next rent falls due at
        // 1,800,000,060. The value change lies 100 months, or 6,000 seconds, ahead to keep it out
        // of short tests.
        r.rent_startTime = r.rent_lastCollected = now;
        r.rent_endTime = now + 12 * kMonth;
        r.rent_nextCollected = now + kMonth;
        r.rent_nextValueChangeTime = now + 100 * kMonth;
        if (status == S::IS_EVICT) {
            r.rent_startEvictTime = now;
            r.rent_endEvictTime = now + rentals->evictTime;
        }
        // A needed repair and a running one share the event, its cost and the end-of-contract time
        // two months, or 120 seconds, away; only the running one gets the fix timers below.
        if (status == S::NEED_EMERGENCY_REPAIR || status == S::IS_EMERGENCY_REPAIR) {
            r.emergencyEvt = RentHouseEvent::E_WATER_LEAK;
            r.emergencyCost = 350;
            r.rent_emergencyEndContractTime = now + 2 * kMonth;
        }
        if (status == S::IS_EMERGENCY_REPAIR) {
            r.rent_startFixEmergencyTime = now;
            r.rent_endFixEmergencyTime = now + rentals->fixEmergencyTime;
        }
        return r;
    }
    // Lets a popup's closing clip end.
    void settlePopups() { g.runFor(0.3); }
    // Looks the record up afresh, which lets a test read the state after an action without keeping
    // an old reference.
    RentHouse* record(const std::string& id) { return rentals->GetRentHouse(id); }

    // Opens the screen with its periodic work counted from now.
    void open() {
        // Both marks must be set before the screen is switched on; left at an older time, the
        // periodic work could fall due in the very first frame.
        const float now = static_cast<float>(w.clock().realtime);
        screen->lastUpdatedUI = screen->lastUpdateCheckTenantBrokeLease = now;
        screenObject->SetActive(true);
        w.frame(1.0 / 30);
    }
    // The rows in display order.
    std::vector<IncomePropertyScreen_HouseUI*> rows() const {
        std::vector<IncomePropertyScreen_HouseUI*> out;
        // Inactive children, such as rows kept for reuse, and destroyed ones are passed over, as
        // are children without a row component.
        for (eng::Object* o : screen->rootScroll->children())
            if (o->activeSelf() && !o->destroyed())
                if (auto* r = o->GetComponent<IncomePropertyScreen_HouseUI>()) out.push_back(r);
        return out;
    }
    // Gives null when no shown row has the id, so a caller that follows the pointer relies on the
    // row being there.
    IncomePropertyScreen_HouseUI* row(const std::string& id) const {
        for (auto* r : rows())
            if (r->houseId == id) return r;
        return nullptr;
    }
    // Looks at the object's own flag, not at its parents, and counts an unset reference as off.
    static bool on(const eng::Ref<eng::Object>& o) { return o && o->activeSelf(); }
    // A real tap at the centre of a shown button.
    std::string tap(eng::Object* o) {
        // A button that is missing or hidden gives the text "<not shown>", while a tap that clicks
        // nothing gives an empty string.
        if (!o || !o->activeInHierarchy()) return "<not shown>";
        const eng::Vec2 c = eng::ui::worldRect(*o).center();
        auto* es = eng::ui::EventSystem::of(w);
        // Forgets the previous click first, otherwise its path would be returned when this tap
        // hits nothing.
        es->clearLastClick();
        // Press and release go into separate frames at the same point, so the event system sees a
        // full click. The path returned is that of the object that took it, which may be another
        // one lying on top.
        w.input().queue({eng::PointerEvent::Down, 0, c});
        w.frame(1.0 / 30);
        w.input().queue({eng::PointerEvent::Up, 0, c});
        w.frame(1.0 / 30);
        return es->lastClick() ? es->lastClick()->path() : "";
    }
    // Lets tests pass a button reference directly; an unset one becomes null and is reported as
    // not shown.
    template <class B>
    std::string tap(const eng::Ref<B>& b) { return tap(b ? &b->object() : nullptr); }
    std::string text(const eng::Ref<eng::Text>& t) const { return t ? t->text : "<none>"; }

    AdsM* ads;
    eng::Object* screenObject;
    IncomePropertyScreen* screen;
    HouseRentDetailLogic* detail;
    CustomGemReductionLogic* gems;
    EmergencyReportLogic* report;
    TenantBrokeLeaseLogic* notice;
};

}  // namespace renttest
