// The stored form of the rental portfolio: the whole list as one JSON text under "renthouse".
#include <initializer_list>
#include <set>

#include "engine/log.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace game {
namespace {

// The last second of the year 9999: later times can only come from a damaged record, and
// would overflow the clock's sums.
constexpr int64_t kLatestTime = 253402300799;

template <class E>
bool within(E v, int32_t lo, int32_t hi) {
    const auto n = static_cast<int32_t>(v);
    return n >= lo && n <= hi;
}

// Why a record that read as JSON still cannot be used; empty when it can.
std::string fault(const RentHouse& r) {
    if (!within(r.status, 0, 7)) return "unknown status " + std::to_string(static_cast<int32_t>(r.status));
    if (!within(r.emergencyEvt, 0, 8)) return "unknown emergency " + std::to_string(static_cast<int32_t>(r.emergencyEvt));
    if (!within(r.valueChange, 0, 2)) return "unknown value change " + std::to_string(static_cast<int32_t>(r.valueChange));
    if (!within(r.houseStyle, 0, 1)) return "unknown house style " + std::to_string(static_cast<int32_t>(r.houseStyle));
    for (int32_t e : r.emergencyEvents)
        if (e < 1 || e > 8) return "unknown emergency " + std::to_string(e) + " in emergencyEvents";
    for (int64_t t : {r.rent_startTime, r.rent_endTime, r.rent_pastDueTime, r.rent_nextEventTime,
                      r.rent_nextValueChangeTime, r.rent_lastCollected, r.rent_nextCollected, r.rent_startEvictTime,
                      r.rent_endEvictTime, r.rent_emergencyEndContractTime, r.rent_startFixEmergencyTime,
                      r.rent_endFixEmergencyTime})
        if (t < 0 || t > kLatestTime) return "time out of range " + std::to_string(t);
    return "";
}

}  // namespace

void PlayerRentHouseLogic::LoadData(std::string savedContent) {
    eng::Log::debug("Load Rent Data");
    isDataLoaded = true;
    std::string error;
    const std::optional<eng::Json> stored = eng::parseObject(savedContent, &error);
    if (!stored) {
        // Nothing is saved from here, so the stored text stays as it was.
        eng::Log::error("Stored rentals unreadable: " + error);
        return;
    }
    const auto list = stored->find("rentHouses");
    if (list == stored->end()) return;
    if (!list->is_array()) {
        eng::Log::error("Stored rentals unreadable: rentHouses is a " + eng::jsonKind(*list));
        return;
    }
    // A damaged record is left out on its own; the others still load.
    std::vector<RentHouse> loaded;
    std::set<std::string> ids;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string which = "Stored rental " + std::to_string(i) + " skipped: ";
        RentHouse r;
        try {
            eng::fromRecordJson((*list)[i], r);
        } catch (const std::exception& e) {
            eng::Log::error(which + e.what());
            continue;
        }
        if (std::string why = fault(r); !why.empty()) {
            eng::Log::error(which + why);
            continue;
        }
        if (!ids.insert(r.houseId).second) {
            eng::Log::error(which + "a second record of " + r.houseId);
            continue;
        }
        loaded.push_back(std::move(r));
    }
    RentHouses = std::move(loaded);
}

std::string PlayerRentHouseLogic::GetSaveData() {
    RentHouseWrapper wrapper;
    wrapper.rentHouses = RentHouses;
    return eng::toRecordText(wrapper);
}

void PlayerRentHouseLogic::ForceSaveData() {
    eng::Log::debug("Save rent house logic");
    if (PlayfabManager* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(PlayfabManager::DataMap{{kDataKey, GetSaveData()}}, nullptr, nullptr);
}

}  // namespace game
