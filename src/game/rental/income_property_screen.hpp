#pragma once
// The income property screen: one row per rental, kept fresh and sorted while it is open, and
// every action on a rental (collect, evict, break the lease, repair, speed-ups, back on the
// market). The detail panel forwards its buttons here.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/common/house_objective_result.hpp"
#include "game/rental/income_property_house_ui.hpp"

namespace game {

class HouseBaseValueHolder;
class HouseRentDetailLogic;
class HouseObjectiveLogic;
class CustomGemReductionLogic;
class EmergencyReportLogic;
class TenantBrokeLeaseLogic;

class IncomePropertyScreen : public eng::Component {
public:
    using Action = IncomePropertyScreen_HouseUIActionEnum;

    static constexpr double kRefreshSeconds = 2;
    static constexpr double kAbandonCheckSeconds = 5;

    eng::Ref<eng::Object> template_;  // "template" in scene files
    eng::Ref<eng::Object> rootScroll;
    std::vector<eng::Ref<eng::Object>> childs;  // the rows, in display order

    eng::Ref<HouseRentDetailLogic> houseRentDetail;
    eng::Ref<HouseObjectiveLogic> houseObjectiveLogic;
    eng::Ref<CustomGemReductionLogic> gemReductionLogic;
    eng::Ref<EmergencyReportLogic> emergencyReportLogic;
    eng::Ref<TenantBrokeLeaseLogic> tenantBrokeLeaseLogic;

    // Real time since start of the last refresh and of the last abandonment check.
    float lastUpdatedUI = 0;
    float lastUpdateCheckTenantBrokeLease = 0;

    void InitView();
    void ForceUpdateUI() { InitView(); }
    void ForceQuickUpdateUI();
    void UpdateUIIndividual(std::string houseId);
    void UpdateUIInfo(IncomePropertyScreen_HouseUI* ui, const std::string& id);
    void RefreshHouseRentDetail(const std::string& id);
    void RearrangeUI();
    void CheckTenantBrokeLease();
    void OnHouseUIAction(std::string id, Action action);

    void OnEnable() override;
    void Update() override;

    static void describe(eng::Describe<IncomePropertyScreen>& d);

private:
    // Fills a row from its record and the house found for it (null: none in the scene).
    void fill(IncomePropertyScreen_HouseUI* ui, const std::string& id, HouseBaseValueHolder* house);
    void currentHouseStep(const std::string& id);
    void purposeResult(const std::string& id, const HouseObjectiveResult& result);
};

// The rows' order: more money waiting first, then an eviction, then an ended lease, then the
// higher house value.
bool IncomeRowBefore(const IncomePropertyScreen_HouseUI& x, const IncomePropertyScreen_HouseUI& y);

}  // namespace game
