#pragma once
// The strip of work icons over the current house: who is working on it right now. The
// icons under the strip are its whole state.
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace eng {
struct Text;
struct HorizontalLayoutGroup;
}  // namespace eng

namespace game {

class WrokerManagerHUD;

class HUDManager : public eng::Component {
public:
    static HUDManager* Instance();

    eng::Picture handymanSprite, paintingCrewSprite, floorLayersSprite, bathroomSpecialistSprite,
        kitchenSepcialistSprite, roofersSprite, landscraperSprite, pmSprite, gcSprite, archSprite, landArchSprite,
        personalSprite;
    // The suspended looks; the handyman, the managers and the personal icon have none.
    eng::Picture greyPaintingCrewSprite, greyFloorLayersSprite, greyBathroomSprite, greyKitchenSprite,
        greyRoofersSprite, greyLandscraperSprite;

    eng::Ref<eng::Object> HUDWorkerManagerTemplate;
    eng::Ref<eng::Object> indexer;  // where a new icon appears before the strip places it
    eng::Ref<eng::HorizontalLayoutGroup> layoutGroup;

    // Shared with the icons.
    eng::Ref<eng::Object> finishTaskNowPopup;
    eng::Ref<eng::Text> finishTaskPopupBodyText, finishTaskPopupPriceText;
    eng::Ref<eng::Object> instBoxHUD, instArrowHUD;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateWorkerManager(WrokerManager _wm, bool _isPersonal, HandyManType _hmt);
    // Rebuilds the emptied strip for the current house.
    void HouseSwitchUpdate(SharedWorkerManagerMap hires);
    // Managers with nobody left to manage leave; the hires stay.
    void CheckIfNoWorkerToManager();
    // Every icon leaves the strip; called before another house is shown and when a sale closes.
    void CleanCurrentHouseHUD();
    bool IsThereAnyPersonalTasks();
    // Icons still leaving count too: they are the hiring limit.
    int GetActiveHUDElementsCount();

    // The icons on the strip, in strip order.
    std::vector<WrokerManagerHUD*> icons() const;

    static void describe(eng::Describe<HUDManager>& d);

private:
    WrokerManagerHUD* newIcon();
    std::pair<eng::Picture, eng::Picture> crewPictures(WrokerManager crew) const;
    void fillManager(WrokerManagerHUD& icon, WrokerManager manager) const;
    bool onStrip(WrokerManager kind) const;
};

}  // namespace game
