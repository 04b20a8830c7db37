#include "game/renovation/hud_manager.hpp"

#include "game/renovation/current_active_houses.hpp"

namespace game {

namespace {
eng::Ref<HUDManager> instance;

using WM = WrokerManager;

bool isManager(WM k) { return static_cast<int>(k) >= static_cast<int>(WM::projectmanager); }
}  // namespace

HUDManager* HUDManager::Instance() { return instance.get(); }

void HUDManager::Awake() { instance = this; }

void HUDManager::UpdateWorkerManager(WrokerManager _wm, bool _isPersonal, HandyManType _hmt) {
    icons.push_back(Icon{_wm, _isPersonal, _hmt});
    if (_isPersonal)
        if (auto* panel = CurrentActiveHouses::Instance()) panel->isPersonalTaskActive = true;
}

void HUDManager::HouseSwitchUpdate(SharedWorkerManagerMap hires) {
    auto* panel = CurrentActiveHouses::Instance();
    HouseBaseValueHolder* r = panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
    if (!r) return;
    auto hired = [&](WM k) {
        auto it = hires->find(k);
        return it != hires->end() && it->second;
    };
    for (auto& [kind, on] : *hires) {
        if (!on) continue;
        if (isManager(kind)) {
            UpdateWorkerManager(kind, false, HandyManType::none);
            continue;
        }
        float timer = kind == WM::paintingcrew         ? r->paintTimer
                      : kind == WM::floorlayers        ? r->flooringTimer
                      : kind == WM::kitchenspecialist  ? r->kitchenTimer
                      : kind == WM::bathroomspecialist ? r->bathroomTimer
                      : kind == WM::landscaper         ? r->curbTimer
                      : kind == WM::roofers            ? r->roofTimer
                                                       : 0;
        if (timer > 0) UpdateWorkerManager(kind, false, HandyManType::none);
    }
    struct Personal {
        float timer;
        bool crewed;
        WM kind;
    };
    const Personal specs[6] = {
        {r->paintTimer, hired(WM::paintingcrew), WM::paintingcrew},
        {r->flooringTimer, hired(WM::floorlayers) || hired(WM::handyman), WM::floorlayers},
        {r->bathroomTimer, hired(WM::bathroomspecialist) || hired(WM::handyman), WM::bathroomspecialist},
        {r->kitchenTimer, hired(WM::kitchenspecialist) || hired(WM::handyman), WM::kitchenspecialist},
        {r->roofTimer, hired(WM::roofers), WM::roofers},
        {r->curbTimer, hired(WM::landscaper), WM::landscaper},
    };
    for (auto& s : specs)
        if (s.timer > 0 && !s.crewed) {
            UpdateWorkerManager(s.kind, true, HandyManType::none);
            break;
        }
}

void HUDManager::CleanCurrentHouseHUD() {
    // The icons are plain records with no timer or exit animation of their own yet, so
    // stopping and leaving is their removal.
    icons.clear();
}

void HUDManager::describe(eng::Describe<HUDManager>& d) {
    d.method("UpdateWorkerManager", &HUDManager::UpdateWorkerManager);
    d.method("CleanCurrentHouseHUD", &HUDManager::CleanCurrentHouseHUD);
}

ENG_COMPONENT(HUDManager);

}  // namespace game
