#pragma once
// Keeps the rental reminders in line with the rental records: an emergency or a tenant who
// stops paying is announced once per lease event and taken back as soon as the house is no
// longer rented, and the rent reminder is pushed back at every check while the game runs.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace game {

class RentHouseNotificationChecker : public eng::Component {
public:
    static constexpr const char* kCollectMoneyId = "notify_collect_money";

    float checkInterval = 5;  // real seconds between two checks
    int32_t predictMonth = 8;  // game months until the rent reminder fires
    bool enableLog = false;
    float timer = 0;  // real time of the next check

    void Update() override;
    static void describe(eng::Describe<RentHouseNotificationChecker>& d);

private:
    eng::Routine CheckRentals();
};

}  // namespace game
