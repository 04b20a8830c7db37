#pragma once
// One icon on the renovation strip: a working crew, the player's own task, or a manager. A
// worker's icon counts its job down, greys out while a delay holds the job, and offers to
// finish the job at once for gems.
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
    bool isManager = false, isPersonal = false, StopTimer = false;
    float localTimer = 0;

    std::vector<eng::Ref<eng::Object>> activeElements, doneElements, suspendedElement;
    eng::Ref<eng::Text> timerText;
    eng::Ref<eng::Object> timerBackground;
    eng::Ref<eng::Image> WorkerManagerSprite, SuspendedWrokerManagerSprite;
    eng::Ref<eng::Button> button;

    static constexpr double kExitDelay = 1.0;

    void FillValues(eng::Picture _workerManagerSprite, eng::Picture _suspendedSprtie, WrokerManager _ht,
                    bool _isManager, bool _isPersonal, HandyManType _hmt);
    void Update() override;

    void Suspended();
    void RemoveSuspended();
    void Finished();
    void DelayedExit();
    // The end of the exit clip.
    void EnterAnimationEnded();

    void FinishTaskButton();
    void PurchaseFinishTaskSuccess(int32_t price);
    void PurchaseFinishTaskFailed();
    void disableInst();
    void DelayedButtonRelease();

    // Gems to finish a job: the base of the job's gain (or `previous` for a gain below every
    // bound) plus the bonus of the player's level.
    static int32_t FinishBasePrice(float gain, int32_t previous);
    static int32_t FinishLevelBonus(int32_t level);

    static void describe(eng::Describe<WrokerManagerHUD>& d);

private:
    // The spec this icon's timer belongs to; false for a handyman not yet told which job.
    bool jobSpec(SpecsTimerType& out) const;
    bool heldByDelay() const;
};

}  // namespace game
