#pragma once
// The sold-house portfolio. Only its total profit is here so far: the delays read it to set
// how many a house may suffer; the screen with its rows and stored lists comes later.
#include <cstdint>

#include "engine/component.hpp"

namespace game {

class PortfolioLogic : public eng::Component {
public:
    // The portfolio of the running scene, set when it wakes; null while none exists.
    static PortfolioLogic* Instance();

    int32_t totalProfit = 0;

    void Awake() override;
    void OnDestroy() override;

    static void describe(eng::Describe<PortfolioLogic>& d) { d.field("totalProfit", &PortfolioLogic::totalProfit); }
};

}  // namespace game
