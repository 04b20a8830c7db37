#pragma once
// One hire card of the crew screen: its price on the current house, whether it is hired, and
// the hire itself.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct Text;
}

namespace game {

class CrewSuggestionPopup;
class WorkerHighlightHandler;

class WorkerManagerLogic : public eng::Component {
public:
    WrokerManager wm = WrokerManager::handyman;
    int32_t price = 0;

    eng::Ref<eng::Text> priceText;
    eng::Ref<eng::Object> hiredBadge;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Object> noMoneyPopup, noGemsPopup, errorPopup;
    eng::Ref<eng::Object> renovationScreen;  // the crew screen
    eng::Ref<eng::Object> workshopScreen;
    eng::Ref<CrewSuggestionPopup> crewSuggestionPopup;

    // Most icons the strip may hold before a further hire is refused.
    static constexpr int32_t kMostPeople = 9;
    static constexpr double kCloseDelay = 0.3;

    void OnEnable() override;

    void Purchase();
    bool IsEligibleToHire();
    void PurchaseFailed();
    void CloseRenovationScreenDelayed();

    static void describe(eng::Describe<WorkerManagerLogic>& d);

private:
    WorkerHighlightHandler* highlights() const;
    void closeScreen();
    void hireCrew();
    void hireManager();
};

}  // namespace game
