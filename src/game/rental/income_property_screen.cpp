/*
 * Runs the list of the player's rentals and carries out what their buttons ask for. InitView
 * builds a row per rental, and Update then refills the rows on a timer, drops those whose rental
 * is gone and sorts the rest. A button press arrives in OnHouseUIAction, which either changes the
 * rental at once or opens a popup whose callback does so later. The rentals live in
 * PlayerRentHouseLogic and are looked up again by id each time, so data is changed there first and
 * the rows are refreshed afterwards. A second timer looks for tenants who broke their lease.
 */
#include "game/rental/income_property_screen.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/custom_gem_reduction_logic.hpp"
#include "game/rental/emergency_report_logic.hpp"
#include "game/rental/house_rent_detail_logic.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/tenant_broke_lease_logic.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game/services/ads_m.hpp"
#include "game/ui/closing_script.hpp"

namespace game {
namespace {

using S = RentHouseStatus;

// Popups sit inside their dimmed frame, which is what opens.
void show(eng::Component* panel) {
    if (!panel) return;
    if (auto* frame = panel->object().GetComponentInParent<ClosingScript>()) frame->object().SetActive(true);
    panel->object().SetActive(true);
}

// Closing the frame is enough to hide what is inside it, so the panel's own active flag stays on.
// Only a panel without a frame is switched off itself.
void hide(eng::Component* panel) {
    if (!panel) return;
    if (auto* frame = panel->object().GetComponentInParent<ClosingScript>()) frame->object().SetActive(false);
    else panel->object().SetActive(false);
}

// Asks for activeInHierarchy because hide can leave the panel's own flag on under a closed frame.
bool shown(const eng::Component* panel) { return panel && panel->object().activeInHierarchy(); }

// One walk of the scene for all rows: finding each house on its own walks it once a row.
using HouseIndex = std::unordered_map<std::string, HouseBaseValueHolder*>;
// If two holders share an id, emplace keeps the first one found. The map holds plain pointers into
// the scene, so build it for one pass and do not keep it.
HouseIndex houseIndex(eng::World& w) {
    HouseIndex out;
    for (HouseBaseValueHolder* h : w.FindObjectsOfType<HouseBaseValueHolder>(true)) out.emplace(h->houseID, h);
    return out;
}
HouseBaseValueHolder* find(const HouseIndex& houses, const std::string& id) {
    auto it = houses.find(id);
    return it == houses.end() ? nullptr : it->second;
}

float now() { return static_cast<float>(eng::Time::realtimeSinceStartup()); }

// A house that was not found, or one with no image, gives an empty picture, so callers need no
// check of their own.
eng::Picture picture(const HouseBaseValueHolder* h) {
    return h && h->houseImage ? h->houseImage->sprite : eng::Picture();
}

eng::Picture housePicture(PlayerRentHouseLogic& rentals, const std::string& id) {
    return picture(rentals.GetHouseBaseValueHolder(id));
}

}  // namespace

// Most waiting rent comes first, then evictions, then ended leases, then the higher value. With A
// holding 500 in rent, and B evicting, C ended and D rented all at 0, the order is A, B, C, D,
// even if D is worth the most. Two equal rows give false both ways, as std::stable_sort requires.
// It compares what SetInfo last stored, so rows must be filled before they are sorted.
bool IncomeRowBefore(const IncomePropertyScreen_HouseUI& x, const IncomePropertyScreen_HouseUI& y) {
    if (x.moneyCollect != y.moneyCollect) return x.moneyCollect > y.moneyCollect;
    const bool xEvict = x.status == S::IS_EVICT, yEvict = y.status == S::IS_EVICT;
    if (xEvict != yEvict) return xEvict;
    const bool xEnded = x.status == S::IS_ENDED, yEnded = y.status == S::IS_ENDED;
    if (xEnded != yEnded) return xEnded;
    return x.houseValue > y.houseValue;
}

void IncomePropertyScreen::OnEnable() { InitView(); }

// Each stamp is set before the work starts, so the interval runs from the start of one pass to the
// next.
void IncomePropertyScreen::Update() {
    const float t = now();
    if (t - lastUpdatedUI > kRefreshSeconds) {
        lastUpdatedUI = t;
        ForceQuickUpdateUI();
    }
    if (t - lastUpdateCheckTenantBrokeLease > kAbandonCheckSeconds) {
        lastUpdateCheckTenantBrokeLease = t;
        CheckTenantBrokeLease();
    }
}

// Throws away all rows and builds new ones, which makes it the only place where a new rental gets
// a row. The rows stand in the order of RentHouses until the next ForceQuickUpdateUI sorts them.
void IncomePropertyScreen::InitView() {
    for (auto& row : childs)
        if (eng::Object* o = row.get()) world().Destroy(o);
    childs.clear();
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    if (!rentals || !template_) return;
    const auto houses = houseIndex(world());
    for (const RentHouse& r : rentals->RentHouses) {
        eng::Object* copy = world().Instantiate(*template_, rootScroll.get());
        if (!copy) continue;
        auto* ui = copy->GetComponent<IncomePropertyScreen_HouseUI>();
        if (!ui) continue;
        fill(ui, r.houseId, find(houses, r.houseId));
        // Switched on only after fill, so the copy never appears with the template's own contents.
        copy->SetActive(true);
        childs.push_back(eng::Ref<eng::Object>(copy));
    }
}

// Refills the existing rows in place, then sorts them and updates the open detail panel.
void IncomePropertyScreen::ForceQuickUpdateUI() {
    const auto houses = houseIndex(world());
    for (size_t i = 0; i < childs.size();) {
        eng::Object* o = childs[i].get();
        auto* ui = o && !o->destroyed() ? o->GetComponent<IncomePropertyScreen_HouseUI>() : nullptr;
        if (ui) fill(ui, ui->houseId, find(houses, ui->houseId));
        // fill destroys a row whose rental is gone, so the check is repeated after it. The index
        // stays put after an erase: if row 1 of 0, 1, 2 goes, the old row 2 moves to 1 and is
        // handled next. When ui is set, o is not null, so the second test is sound.
        if (!ui || o->destroyed()) {
            childs.erase(childs.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    RearrangeUI();
    if (shown(houseRentDetail.get())) RefreshHouseRentDetail(houseRentDetail->HouseId());
}

// Brings one rental up to date right after an action, without waiting for the timer. It does not
// sort, so the row keeps its place until the next full refresh. If fill destroys the row, its
// entry stays in childs until then, and the destroyed() test skips it.
void IncomePropertyScreen::UpdateUIIndividual(std::string houseId) {
    for (auto& row : childs) {
        eng::Object* o = row.get();
        auto* ui = o && !o->destroyed() ? o->GetComponent<IncomePropertyScreen_HouseUI>() : nullptr;
        if (!ui || ui->houseId != houseId) continue;
        if (houseRentDetail && houseRentDetail->HouseId() == houseId) RefreshHouseRentDetail(houseId);
        UpdateUIInfo(ui, houseId);
    }
}

// Looks up a single house through the rentals, while the full passes hand fill a holder from their
// index.
void IncomePropertyScreen::UpdateUIInfo(IncomePropertyScreen_HouseUI* ui, const std::string& id) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    fill(ui, id, rentals ? rentals->GetHouseBaseValueHolder(id) : nullptr);
}

// Gathers everything a row shows and passes it to SetInfo. A null house is allowed and gives a
// value of 0 and an empty picture; a missing rental destroys the row, so callers that go on using
// the row must check destroyed().
void IncomePropertyScreen::fill(IncomePropertyScreen_HouseUI* ui, const std::string& id, HouseBaseValueHolder* house) {
    if (!ui) return;
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    const RentHouse* r = rentals ? rentals->GetRentHouse(id) : nullptr;
    if (!r) {
        world().Destroy(&ui->object());
        return;
    }
    // The row keeps this callback, so it holds a Ref that is tested at each press instead of a
    // bare this. A press can lead back here and replace the callback while fire is still running
    // its own copy.
    eng::Ref<IncomePropertyScreen> self(this);
    ui->SetActionsCallback([self](const std::string& houseId, Action a) {
        if (self) self->OnHouseUIAction(houseId, a);
    });
    const RentHouseMoneyCollectInfo money = rentals->GetRentHouseMoneyCollect(id);
    const RentHouseContract contract = rentals->GetRentHouseCurrentContract(id);
    const int32_t value = house ? rentals->GetRentHouseInfoFromValue(*house).totalValue : 0;
    // The bar means something different in each state: time towards the next rent when rented or
    // ended, the contract's progress when past due, and the progress of the eviction or repair
    // while one runs. The other states, such as a repair not yet started, leave it at 0.
    float progress = 0;
    switch (r->status) {
        case S::IS_RENTED:
        case S::IS_ENDED: progress = money.timeProgress; break;
        case S::PAST_DUE: progress = contract.contractProgress; break;
        case S::IS_EVICT:
        case S::IS_EMERGENCY_REPAIR: progress = contract.customProgress; break;
        default: break;
    }
    ui->SetInfo(id, false, picture(house), value, r->valueChange,
                r->collectPayment, r->paymentPerMonth, r->collectPayment > 0, progress, r->status, contract.gemCost);
}

// Sends only the changing figures, so the panel must already have its house from SetHouseInfo.
void IncomePropertyScreen::RefreshHouseRentDetail(const std::string& id) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    const RentHouse* r = rentals ? rentals->GetRentHouse(id) : nullptr;
    if (!r) {
        eng::Log::info("House id is null");
        return;
    }
    HouseRentDetailLogic* detail = houseRentDetail.get();
    if (!detail) return;
    const RentHouseMoneyCollectInfo money = rentals->GetRentHouseMoneyCollect(id);
    const RentHouseContract contract = rentals->GetRentHouseCurrentContract(id);
    const auto info = rentals->GetRentHouseInfo(id);
    // Without a running lease the bar is empty, whatever progress the contract still reports.
    const float leaseProgress = r->status == S::FREE || r->status == S::IS_ENDED ? 0.f : contract.contractProgress;
    // The same choice as in fill; change both together, or the row and the panel will show
    // different progress for one rental.
    float paymentProgress = 0;
    switch (r->status) {
        case S::IS_RENTED:
        case S::IS_ENDED: paymentProgress = money.timeProgress; break;
        case S::PAST_DUE: paymentProgress = contract.contractProgress; break;
        case S::IS_EVICT:
        case S::IS_EMERGENCY_REPAIR: paymentProgress = contract.customProgress; break;
        default: break;
    }
    detail->SetRentInfo(r->leaseTerm, contract.IsEnded, leaseProgress, r->paymentPerMonth, paymentProgress,
                        r->collectPayment, r->buyPrice, info ? info->repairValue : 0, info ? info->earnValue : 0,
                        info ? info->totalValue : 0, r->valueChange, contract.status, contract.gemCost);
}

// Sorts the list first and then the scene to match it. The sort is stable, so equal rows do not
// swap places at each refresh.
void IncomePropertyScreen::RearrangeUI() {
    auto rowOf = [](const eng::Ref<eng::Object>& o) { return o ? o->GetComponent<IncomePropertyScreen_HouseUI>() : nullptr; };
    std::stable_sort(childs.begin(), childs.end(), [&](const eng::Ref<eng::Object>& a, const eng::Ref<eng::Object>& b) {
        auto *x = rowOf(a), *y = rowOf(b);
        // Entries without a row component go to the end. Two of them compare as equal, which keeps
        // the ordering valid for the sort.
        if (!x || !y) return x != nullptr;
        return IncomeRowBefore(*x, *y);
    });
    // Moving each row to the end in turn leaves the siblings in list order: for A, B, C the last
    // one moved is C, so it ends up last.
    for (auto& row : childs)
        if (eng::Object* o = row.get()) o->SetAsLastSibling();
}

// Shows one notice at a time. If several tenants have left, the next is taken up by a later check,
// after the first notice is closed.
void IncomePropertyScreen::CheckTenantBrokeLease() {
    TenantBrokeLeaseLogic* notice = tenantBrokeLeaseLogic.get();
    if (shown(notice)) {
        // Pushes the next check a full interval ahead while the notice is open, also when this
        // method is not called from Update.
        lastUpdateCheckTenantBrokeLease = now();
        return;
    }
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    const RentHouse* r = rentals ? rentals->GetRentHouseWhichTenantBrokeLease() : nullptr;
    if (!r || !notice) return;
    // Copied because the callback runs later, when r may no longer point to this rental.
    const std::string id = r->houseId;
    eng::Ref<IncomePropertyScreen> self(this);
    notice->Init()
        .SetMoneyCost(r->paymentPerMonth)
        .SetContent(fmt::format("Rental located at\n{0}\nis uninhabitable. The tenant broke the lease.",
                                r->houseAddress))
        .SetCloseCallback([self, id] {
            // The rental is cleaned up even if the screen is gone by then; only the redraw depends
            // on it. Cleaning comes first so that the row is filled from the new state.
            if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->CleanAbbadonedHouse(id);
            if (self) self->UpdateUIIndividual(id);
        });
    show(notice);
}

// Brings the offers up to date when the house just changed is the one the active house panel is
// on. For another house it does nothing.
void IncomePropertyScreen::currentHouseStep(const std::string& id) {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel || panel->houseID != id) return;
    if (auto* offers = OpenHouseLogic::Instance()) offers->ShowOffers();
    if (auto* rentals = PlayerRentHouseLogic::Instance())
        if (HouseBaseValueHolder* h = rentals->GetHouseBaseValueHolder(id)) h->ResetOfferPrices(true);
}

// Applies the player's choice for a rental whose lease has ended. Rent starts a new lease with the
// chosen term, and any other objective takes the house out of the rentals. After that the game
// goes to the house, unless its panel is already on it.
void IncomePropertyScreen::purposeResult(const std::string& id, const HouseObjectiveResult& result) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    if (!rentals) return;
    if (result.objective == HouseObjectiveEnum::Rent) rentals->ReRentHouse(id, result.leaseTerm);
    else rentals->RemoveHouseFromRent(id);
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (panel) panel->StartTimerForHouse(id);
    if (panel && panel->houseID == id) {
        currentHouseStep(id);
    } else {
        if (auto* gc = GameController::Instance()) gc->MoveToHouse(id);
        if (panel) {
            panel->RemoveGrayIfNeeded();
            panel->ResetOfferPriceForHouse(id);
        }
    }
    // The rows are not refreshed here, since OnEnable builds them again when the screen is next
    // opened.
    object().SetActive(false);
    hide(houseRentDetail.get());
}

// The id is taken by value because it arrives as a reference to the row's own houseId, which the
// refresh below assigns again. A press for a rental that no longer exists is logged and dropped.
void IncomePropertyScreen::OnHouseUIAction(std::string id, Action action) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    const RentHouse* r = rentals ? rentals->GetRentHouse(id) : nullptr;
    if (!r) {
        eng::Log::info("House id is null");
        return;
    }
    // Popup callbacks run long after this call returns, so they capture this Ref and the id and
    // fetch the rentals again. They must not capture r or rentals.
    eng::Ref<IncomePropertyScreen> self(this);
    // Read once at the press: the gem cost and time a popup shows are those of this moment.
    const RentHouseContract contract = rentals->GetRentHouseCurrentContract(id);
    switch (action) {
        case Action::Detail: {
            HouseRentDetailLogic* detail = houseRentDetail.get();
            if (!detail) return;
            // The house facts go in before the refresh, and the panel opens last, so it never
            // shows the previous house.
            detail->SetHouseInfo(id, housePicture(*rentals, id), r->buyPrice, r->houseStyle, r->bedroomCount,
                                 r->bathRoomCount, r->houseSpace, r->houseAddress);
            RefreshHouseRentDetail(id);
            show(detail);
            break;
        }
        case Action::Evict:
            rentals->EvictHouse(id);
            UpdateUIIndividual(id);
            break;
        case Action::BreakLease: {
            CustomGemReductionLogic* popup = gemReductionLogic.get();
            if (!popup) return;
            // No time limit: a limit left from an earlier speed-up must not close this one.
            popup->SetTitle("Break lease")
                .SetContent("Do you want to break the lease?")
                .SetGemCost(contract.gemCost)
                .SetTimer(0)
                .SetAcceptCallback([self, id] {
                    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->BreakLeaseHouse(id);
                    if (!self) return;
                    // Breaking a lease rebuilds the whole list, while the speed-ups refresh only
                    // their own row.
                    self->InitView();
                    self->currentHouseStep(id);
                });
            show(popup);
            break;
        }
        case Action::SpeedUpEvict: {
            CustomGemReductionLogic* popup = gemReductionLogic.get();
            if (!popup) return;
            popup->SetTitle("Speed Up Eviction")
                .SetContent("Do you want to evict this tenant now?")
                .SetGemCost(contract.gemCost)
                .SetTimer(static_cast<float>(contract.timeCost))
                .SetAcceptCallback([self, id] {
                    // The eviction is finished before the row and the offers are refreshed, since
                    // both read the state it changes.
                    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->SpeedUpEvict(id);
                    if (!self) return;
                    self->UpdateUIIndividual(id);
                    self->currentHouseStep(id);
                });
            show(popup);
            break;
        }
        // Takes effect at once with no popup, and an interstitial ad is requested after the row
        // has been redrawn.
        case Action::CollectMoney:
            rentals->CollectMoney(id, true);
            UpdateUIIndividual(id);
            if (auto* ads = AdsM::Instance()) ads->RequestInterstitial();
            break;
        case Action::SaleRent: {
            HouseObjectiveLogic* purpose = houseObjectiveLogic.get();
            if (!purpose) return;
            const auto info = rentals->GetRentHouseInfo(id);
            HousesHolderManager* pictures = HousesHolderManager::Instance();
            // A rental without an info record is offered with a value of 0. The choice comes back
            // through purposeResult, which also closes this screen.
            purpose->SetHouseInformation(pictures ? pictures->GetHouse(id) : eng::Picture(), id,
                                         eng::formatN0(info ? info->totalValue : 0),
                                         r->houseStyle == HouseStyleEnum::OneStory, r->bedroomCount,
                                         r->bathRoomCount, r->houseSpace, r->houseAddress);
            purpose->SetObjectiveCallback([self, id](HouseObjectiveResult result) {
                if (self) self->purposeResult(id, result);
            });
            show(purpose);
            break;
        }
        case Action::FixEmergency: {
            EmergencyReportLogic* report = emergencyReportLogic.get();
            // Asks for the reported emergency without naming a house, so it need not be the row
            // that was pressed. From here on the report's own id is used for the address, the fix
            // and the refresh, which keeps all three on the same house.
            const RentHouseEmergencyInfo e = rentals->GetRentHouseEmergencyInfo();
            const RentHouse* open = e.id.empty() ? nullptr : rentals->GetRentHouse(e.id);
            if (!report || !open) return;
            const std::string openId = e.id;
            report->Init()
                .SetId(openId)
                .SetImage(e.image)
                .SetMoney(e.moneyCost)
                .SetContent(fmt::format("{0} reported at\n{1}", e.content, open->houseAddress))
                .SetCallback([self, openId] {
                    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->FixEmergencyIssue(openId);
                    if (self) self->UpdateUIIndividual(openId);
                })
                .SetTimer(static_cast<float>(e.timeOut));
            show(report);
            break;
        }
        // Works like the eviction speed-up: the popup gets the cost and the remaining time from
        // the contract, and accepting finishes the repair before the row is redrawn.
        case Action::SpeedUpFixEmergency: {
            CustomGemReductionLogic* popup = gemReductionLogic.get();
            if (!popup) return;
            popup->SetTitle("Speed Up Repair")
                .SetContent("Do you want to repair this emergency issue now?")
                .SetGemCost(contract.gemCost)
                .SetTimer(static_cast<float>(contract.timeCost))
                .SetAcceptCallback([self, id] {
                    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->SpeedupFixEmergencyIssue(id);
                    if (!self) return;
                    self->UpdateUIIndividual(id);
                    self->currentHouseStep(id);
                });
            show(popup);
            break;
        }
    }
}

void IncomePropertyScreen::describe(eng::Describe<IncomePropertyScreen>& d) {
    using I = IncomePropertyScreen;
    d.field("template", &I::template_);
    d.field("rootScroll", &I::rootScroll);
    // The rows are made at run time and InitView builds them again on enable, so the list itself
    // is not stored.
    d.field("childs", &I::childs).notStored();
    d.field("houseRentDetail", &I::houseRentDetail);
    d.field("houseObjectiveLogic", &I::houseObjectiveLogic);
    d.field("gemReductionLogic", &I::gemReductionLogic);
    d.field("emergencyReportLogic", &I::emergencyReportLogic);
    d.field("tenantBrokeLeaseLogic", &I::tenantBrokeLeaseLogic);
    d.field("lastUpdatedUI", &I::lastUpdatedUI);
    d.field("lastUpdateCheckTenantBrokeLease", &I::lastUpdateCheckTenantBrokeLease);
    d.method("InitView", &I::InitView);
    d.method("ForceUpdateUI", &I::ForceUpdateUI);
    d.method("ForceQuickUpdateUI", &I::ForceQuickUpdateUI);
    d.method("UpdateUIIndividual", &I::UpdateUIIndividual);
    d.method("RefreshHouseRentDetail", &I::RefreshHouseRentDetail);
    d.method("RearrangeUI", &I::RearrangeUI);
    d.method("CheckTenantBrokeLease", &I::CheckTenantBrokeLease);
    d.method("OnHouseUIAction", &I::OnHouseUIAction);
}

ENG_COMPONENT(IncomePropertyScreen);

}  // namespace game
