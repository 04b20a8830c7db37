#pragma once
// The purpose chosen for a bought house, handed back once by the purpose screen.
#include <cstdint>

#include "engine/describe.hpp"
#include "game/common/enums.hpp"

namespace game {

struct HouseObjectiveResult {
    HouseObjectiveEnum objective = HouseObjectiveEnum::Sale;
    int32_t leaseTerm = 0;  // years; 0 for a sale

    static void describe(eng::Describe<HouseObjectiveResult>& d) {
        d.field("objective", &HouseObjectiveResult::objective);
        d.field("leaseTerm", &HouseObjectiveResult::leaseTerm);
    }
};

}  // namespace game
