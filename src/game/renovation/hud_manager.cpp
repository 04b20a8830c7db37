/*
 * Keeps the strip of work icons in step with the house being shown. UpdateWorkerManager adds an
 * icon for a hire or a personal job and brings in the managers of a crew, while HouseSwitchUpdate
 * calls it to fill the strip from the hires and the timers of the current house record. No list of
 * icons is stored: icons() looks under this object on every call, and the duplicate checks, the
 * icon count and the repeating idle check all read from it. Icons are sent away through
 * DelayedExit, with StopTimer set first.
 */
#include "game/renovation/hud_manager.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/crew_prices.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/wroker_manager_hud.hpp"

namespace game {

namespace {

eng::Ref<HUDManager> instance;

using WM = WrokerManager;

// The managers that come along with a crew, in the order they join it.
std::vector<WM> managersOf(WM crew) {
    switch (crew) {
        case WM::paintingcrew:
        case WM::roofers: return {WM::projectmanager, WM::generalcontractor};
        case WM::floorlayers:
        case WM::kitchenspecialist:
        case WM::bathroomspecialist: return {WM::projectmanager, WM::generalcontractor, WM::arch};
        case WM::landscaper: return {WM::projectmanager, WM::generalcontractor, WM::arch, WM::landscapearch};
        default: return {};
    }
}

HouseBaseValueHolder* currentRecord() {
    auto* panel = CurrentActiveHouses::Instance();
    return panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
}

}  // namespace

HUDManager* HUDManager::Instance() { return instance.get(); }

void HUDManager::Awake() {
    instance = eng::Ref<HUDManager>(this);
    if (!layoutGroup) layoutGroup = object().GetComponent<eng::HorizontalLayoutGroup>();
}

void HUDManager::OnDestroy() {
    // A newer HUD may have registered itself already; clearing without the test would drop that
    // one.
    if (instance.get() == this) instance.reset();
}

void HUDManager::Start() {
    every(0, 1.0, [this] { CheckIfNoWorkerToManager(); }, "CheckIfNoWorkerToManager");
    // The player's own photo on the personal icon, once signed in with the social network.
    if (auto* gateway = PlayfabManager::Instance(); gateway && gateway->_profilePic) personalSprite = gateway->_profilePic;
}

std::vector<WrokerManagerHUD*> HUDManager::icons() const {
    auto all = object().GetComponentsInChildren<WrokerManagerHUD>(false);
    // An object can be marked destroyed and still be found among the children. Left in, it would
    // count as present and block a new icon of its kind.
    std::erase_if(all, [](WrokerManagerHUD* i) { return i->object().destroyed(); });
    return all;
}

int HUDManager::GetActiveHUDElementsCount() { return static_cast<int>(icons().size()); }

// An icon on its way out still counts, so it holds back a new personal icon until its object is
// destroyed.
bool HUDManager::IsThereAnyPersonalTasks() {
    auto all = icons();
    return std::any_of(all.begin(), all.end(), [](WrokerManagerHUD* i) { return i->isPersonal; });
}

// Personal icons match too, because they carry the kind of the crew whose work they stand for.
bool HUDManager::onStrip(WM kind) const {
    auto all = icons();
    return std::any_of(all.begin(), all.end(), [kind](WrokerManagerHUD* i) { return i->ht == kind; });
}

// Parents the copy to this object, which is how icons() comes to find it. The result is null
// without a template, when instantiation fails or when the copy has no WrokerManagerHUD, so
// callers test it before filling.
WrokerManagerHUD* HUDManager::newIcon() {
    eng::Object* templ = HUDWorkerManagerTemplate.get();
    if (!templ) return nullptr;
    eng::Object* o = world().Instantiate(*templ, &object());
    if (!o) return nullptr;
    if (auto* at = indexer.get()) o->setPosition(at->position());
    o->SetActive(true);
    return o->GetComponent<WrokerManagerHUD>();
}

// A kind already on the strip is ignored, so repeating a call adds no duplicate. _hmt matters only
// for a handyman icon.
void HUDManager::UpdateWorkerManager(WrokerManager _wm, bool _isPersonal, HandyManType _hmt) {
    eng::Log::debug("HUDUPDATE");
    if (onStrip(_wm) || (_isPersonal && IsThereAnyPersonalTasks())) return;
    WrokerManagerHUD* icon = newIcon();
    if (!icon) return;

    // Tested first because a personal job arrives with a crew kind: further down it would get the
    // crew's picture and bring managers along.
    if (_isPersonal) {
        icon->FillValues(personalSprite, eng::Picture(), _wm, false, true, HandyManType::none);
        if (auto* panel = CurrentActiveHouses::Instance()) panel->isPersonalTaskActive = true;
        return;
    }
    if (_wm == WM::handyman) {
        icon->FillValues(handymanSprite, eng::Picture(), _wm, false, false, _hmt);
        return;
    }
    // Managers have to return here, since crewPictures would hand them the handyman's picture.
    if (IsManagerKind(_wm)) {
        fillManager(*icon, _wm);
        return;
    }
    const auto [picture, suspended] = crewPictures(_wm);
    icon->FillValues(picture, suspended, _wm, false, false, HandyManType::none);

    // The crew's managers join it; one already on the strip means the rest are there too.
    auto* panel = CurrentActiveHouses::Instance();
    for (WM manager : managersOf(_wm)) {
        if (!panel || !panel->IsWorkerManagerActive(manager)) continue;
        if (onStrip(manager)) break;
        if (WrokerManagerHUD* m = newIcon()) fillManager(*m, manager);
    }
}

std::pair<eng::Picture, eng::Picture> HUDManager::crewPictures(WrokerManager crew) const {
    switch (crew) {
        case WM::paintingcrew: return {paintingCrewSprite, greyPaintingCrewSprite};
        case WM::floorlayers: return {floorLayersSprite, greyFloorLayersSprite};
        case WM::kitchenspecialist: return {kitchenSepcialistSprite, greyKitchenSprite};
        case WM::bathroomspecialist: return {bathroomSpecialistSprite, greyBathroomSprite};
        case WM::landscaper: return {landscraperSprite, greyLandscraperSprite};
        case WM::roofers: return {roofersSprite, greyRoofersSprite};
        default: return {handymanSprite, {}};
    }
}

// Any kind other than the three named gets archSprite, so callers must pass a manager.
void HUDManager::fillManager(WrokerManagerHUD& icon, WrokerManager manager) const {
    const eng::Picture& picture = manager == WM::projectmanager      ? pmSprite
                                  : manager == WM::generalcontractor ? gcSprite
                                  : manager == WM::landscapearch     ? landArchSprite
                                                                     : archSprite;
    icon.FillValues(picture, eng::Picture(), manager, true, false, HandyManType::none);
}

// Runs in three steps whose order matters: hired crews and managers, then at most one personal
// icon, then the handyman, whose job depends on the icons placed before. hires is dereferenced
// untested, so it must not be null; without a current record nothing is added.
void HUDManager::HouseSwitchUpdate(SharedWorkerManagerMap hires) {
    HouseBaseValueHolder* r = currentRecord();
    if (!r) return;
    auto hired = [&](WM k) {
        auto it = hires->find(k);
        return it != hires->end() && it->second;
    };
    auto timerOf = [r](WM crew) -> float {
        switch (crew) {
            case WM::paintingcrew: return r->paintTimer;
            case WM::floorlayers: return r->flooringTimer;
            case WM::kitchenspecialist: return r->kitchenTimer;
            case WM::bathroomspecialist: return r->bathroomTimer;
            case WM::landscaper: return r->curbTimer;
            case WM::roofers: return r->roofTimer;
            default: return 0;
        }
    };

    // Managers are shown whatever the timers say, while a crew needs running work: a hired roofers
    // entry with roofTimer 0 gets no icon.
    for (auto& [kind, on] : *hires) {
        if (!on || kind == WM::handyman) continue;
        if (IsManagerKind(kind) || timerOf(kind) > 0) UpdateWorkerManager(kind, false, HandyManType::none);
    }

    // One personal icon at most: the first spec at work with no crew of its own.
    struct Spec {
        float timer;
        bool crewed;
        WM kind;
    };
    // The array order decides which job becomes personal. The handyman covers flooring, bathroom
    // and kitchen only, so with him as the sole hire and both flooringTimer and roofTimer at 30,
    // flooring counts as crewed and the personal icon goes to roofers.
    const Spec specs[6] = {
        {r->paintTimer, hired(WM::paintingcrew), WM::paintingcrew},
        {r->flooringTimer, hired(WM::floorlayers) || hired(WM::handyman), WM::floorlayers},
        {r->bathroomTimer, hired(WM::bathroomspecialist) || hired(WM::handyman), WM::bathroomspecialist},
        {r->kitchenTimer, hired(WM::kitchenspecialist) || hired(WM::handyman), WM::kitchenspecialist},
        {r->roofTimer, hired(WM::roofers), WM::roofers},
        {r->curbTimer, hired(WM::landscaper), WM::landscaper},
    };
    for (const Spec& s : specs)
        if (s.timer > 0 && !s.crewed) {
            UpdateWorkerManager(s.kind, true, HandyManType::none);
            break;
        }

    if (!hired(WM::handyman) || !(r->flooringTimer > 0 || r->bathroomTimer > 0 || r->kitchenTimer > 0)) return;
    // The handyman takes the one indoor job of the three whose specialist is not working.
    bool floor = false, bath = false, kitchen = false;
    // Collected afresh so that the crews added above are seen. A personal icon is skipped because
    // its kind names the job, not a specialist at work.
    for (WrokerManagerHUD* i : icons()) {
        if (i->isPersonal) continue;
        floor |= i->ht == WM::floorlayers;
        bath |= i->ht == WM::bathroomspecialist;
        kitchen |= i->ht == WM::kitchenspecialist;
    }
    // An icon is added only when exactly two of the three specialists are up: with floorlayers and
    // kitchenspecialist present he gets handymanBathroom, with just one of them present he gets
    // nothing.
    if (bath && kitchen && !floor) UpdateWorkerManager(WM::handyman, false, HandyManType::handymanFlooring);
    else if (floor && kitchen && !bath) UpdateWorkerManager(WM::handyman, false, HandyManType::handymanBathroom);
    else if (bath && floor && !kitchen) UpdateWorkerManager(WM::handyman, false, HandyManType::handymanKitchen);
}

// Needs two passes, because whether a manager is idle depends on the other icons. With
// paintingcrew, projectmanager, generalcontractor and arch on the strip, archWork stays false
// while anyCrew is true, so only arch is sent away.
void HUDManager::CheckIfNoWorkerToManager() {
    auto all = icons();
    bool landscaper = false, archWork = false, anyCrew = false;
    for (WrokerManagerHUD* i : all) {
        if (i->isManager) continue;  // personal icons count under their crew kind
        anyCrew = true;
        landscaper |= i->ht == WM::landscaper;
        archWork |= i->ht == WM::floorlayers || i->ht == WM::bathroomspecialist || i->ht == WM::kitchenspecialist ||
                    i->ht == WM::landscaper;
    }
    for (WrokerManagerHUD* i : all) {
        if (!i->isManager || i->StopTimer) continue;
        const bool idle = i->ht == WM::landscapearch ? !landscaper : i->ht == WM::arch ? !archWork : !anyCrew;
        if (!idle) continue;
        i->StopTimer = true;  // on its way out: asked once
        i->DelayedExit();
    }
}

// Setting StopTimer also keeps the periodic idle check from asking the same managers to leave
// again.
void HUDManager::CleanCurrentHouseHUD() {
    for (WrokerManagerHUD* i : icons()) {
        i->StopTimer = true;
        i->DelayedExit();
    }
}

// The strings are what gets registered, odd spellings included, so renaming a member alone leaves
// its registered name as it was.
void HUDManager::describe(eng::Describe<HUDManager>& d) {
    using H = HUDManager;
    d.field("handymanSprite", &H::handymanSprite);
    d.field("paintingCrewSprite", &H::paintingCrewSprite);
    d.field("floorLayersSprite", &H::floorLayersSprite);
    d.field("bathroomSpecialistSprite", &H::bathroomSpecialistSprite);
    d.field("kitchenSepcialistSprite", &H::kitchenSepcialistSprite);
    d.field("roofersSprite", &H::roofersSprite);
    d.field("landscraperSprite", &H::landscraperSprite);
    d.field("pmSprite", &H::pmSprite);
    d.field("gcSprite", &H::gcSprite);
    d.field("archSprite", &H::archSprite);
    d.field("landArchSprite", &H::landArchSprite);
    d.field("personalSprite", &H::personalSprite);
    d.field("greyPaintingCrewSprite", &H::greyPaintingCrewSprite);
    d.field("greyFloorLayersSprite", &H::greyFloorLayersSprite);
    d.field("greyBathroomSprite", &H::greyBathroomSprite);
    d.field("greyKitchenSprite", &H::greyKitchenSprite);
    d.field("greyRoofersSprite", &H::greyRoofersSprite);
    d.field("greyLandscraperSprite", &H::greyLandscraperSprite);
    d.field("HUDWorkerManagerTemplate", &H::HUDWorkerManagerTemplate);
    d.field("indexer", &H::indexer);
    d.field("layoutGroup", &H::layoutGroup);
    d.field("finishTaskNowPopup", &H::finishTaskNowPopup);
    d.field("finishTaskPopupBodyText", &H::finishTaskPopupBodyText);
    d.field("finishTaskPopupPriceText", &H::finishTaskPopupPriceText);
    d.field("instBoxHUD", &H::instBoxHUD);
    d.field("instArrowHUD", &H::instArrowHUD);
    d.method("UpdateWorkerManager", &H::UpdateWorkerManager);
    d.method("HouseSwitchUpdate", &H::HouseSwitchUpdate);
    d.method("CheckIfNoWorkerToManager", &H::CheckIfNoWorkerToManager);
    d.method("CleanCurrentHouseHUD", &H::CleanCurrentHouseHUD);
    d.method("IsThereAnyPersonalTasks", &H::IsThereAnyPersonalTasks);
    d.method("GetActiveHUDElementsCount", &H::GetActiveHUDElementsCount);
}

ENG_COMPONENT(HUDManager);

}  // namespace game
