#pragma once
// The crew screen's two tabs and the ring around the crew the suggestion pointed at.
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct ScrollRect;
}

namespace game {

class WorkerHighlightHandler : public eng::Component {
public:
    // The crew suggested last; the next crew hire follows it up.
    Workers localW = Workers::none;
    // One per crew kind, in the order of `Workers`.
    std::vector<eng::Ref<eng::Object>> highlights;
    eng::Ref<eng::Object> leftTab, rightTab;
    eng::Ref<eng::Object> WorkersContent, ManagersContent;
    eng::Ref<eng::ScrollRect> workersScroll;

    static constexpr double kScrollDelay = 0.5;

    void HighLightWorker(Workers _w);
    void SwitchToWorkersTab();
    void SwitchToManagersTab();
    void DisableAllHighLights();
    void ScrollDelayedNormalization();

    void OnDisable() override;

    static void describe(eng::Describe<WorkerHighlightHandler>& d);
};

}  // namespace game
