#pragma once
// One icon of the work strip: a working crew, the player's own task, or a manager.
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct Text;
struct Image;
struct Button;
}  // namespace eng

namespace game {

class WrokerManagerHUD : public eng::Component {
public:
    using HandyManType = game::HandyManType;

    WrokerManager ht = WrokerManager::handyman;  // for the personal icon, the crew kind of its spec
    HandyManType hmt = HandyManType::none;
    bool isManager = false;
    bool isPersonal = false;
    bool StopTimer = false;
    float localTimer = 0;

    std::vector<eng::Ref<eng::Object>> activeElements, doneElements, suspendedElement;
    eng::Ref<eng::Text> timerText;
    eng::Ref<eng::Object> timerBackground;
    eng::Ref<eng::Image> WorkerManagerSprite, SuspendedWrokerManagerSprite;
    eng::Ref<eng::Button> button;

    void FillValues(eng::Picture _workerManagerSprite, eng::Picture _suspendedSprtie, WrokerManager _ht,
                    bool _isManager, bool _isPersonal, HandyManType _hmt);
    void Update() override;

    void Suspended();
    void RemoveSuspended();
    void Finished();
    void DelayedExit();
    // The end of the exit clip.
    void EnterAnimationEnded();

    static void describe(eng::Describe<WrokerManagerHUD>& d);
};

}  // namespace game
