/*
 * Checks the tuning numbers when the component awakes and, where its flags ask for it, wipes
 * stored data when it starts. A broken rule is logged but not corrected, so other code still reads
 * the value as it was set.
 */
#include "game/market/in_game_values_holder.hpp"

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "platform/secure_store/secure_store.hpp"

namespace game {

std::vector<std::string> InGameValuesHolder::ConstraintProblems() const {
    std::vector<std::string> out;
    // Both ends are allowed. NaN fails both comparisons and is therefore reported.
    auto fraction = [](float f) { return f >= 0 && f <= 1; };
    if (maxHouseLevel != kTopHouseLevel) out.push_back("maxHouseLevel must be 20");
    if (numberOfHousesToPredict <= 0) out.push_back("numberOfHousesToPredict must be positive");
    // Negating the whole chain makes equal neighbours a problem too: 25, 50, 75 passes, 50, 50, 75
    // does not. The message is the same whichever link breaks.
    if (!(houseSpecsDamageMax < houseSpecsStandardMax && houseSpecsStandardMax < houseSpecsImprovedMax &&
          houseSpecsImprovedMax < 98))
        out.push_back("houseSpecsDamageMax < houseSpecsStandardMax < houseSpecsImprovedMax < 98 must hold");
    if (!fraction(freshHouseValueDecrease)) out.push_back("freshHouseValueDecrease must lie in 0..1");
    if (!fraction(addedValueOnRepair)) out.push_back("addedValueOnRepair must lie in 0..1");
    return out;
}

void InGameValuesHolder::Awake() {
    // A holder that fails to claim the instance leaves its own values unchecked.
    if (!ClaimInstance(this)) return;
    // A scene set outside what the code expects is a designer slip worth seeing at once.
    for (const auto& problem : ConstraintProblems()) eng::Log::error("InGameValuesHolder: " + problem);
}

// The two flags work independently. Nothing here resets them, so the wipe is repeated at each
// start for as long as they are set.
void InGameValuesHolder::Start() {
    if (deletePlayerPrefs) eng::Prefs::DeleteAll();
    if (deleteLoginCredentals) {
        // The sign-in screen finds its stored e-mail here and the secrets in the credential store.
        eng::Prefs::DeleteKey("Email");
        // The store is an optional service; without it only the e-mail is removed.
        if (auto* secrets = world().service<plat::SecureStore>()) {
            secrets->remove("Password");
            secrets->remove("LTFBToken2");
        }
    }
}

void InGameValuesHolder::describe(eng::Describe<InGameValuesHolder>& d) {
    d.field("numberOfHousesToPredict", &InGameValuesHolder::numberOfHousesToPredict);
    d.field("maxHouseLevel", &InGameValuesHolder::maxHouseLevel);
    d.field("freshHouseValueDecrease", &InGameValuesHolder::freshHouseValueDecrease);
    d.field("houseExpirationTimerInSeconds", &InGameValuesHolder::houseExpirationTimerInSeconds);
    d.field("houseSpecsDamageMax", &InGameValuesHolder::houseSpecsDamageMax);
    d.field("houseSpecsStandardMax", &InGameValuesHolder::houseSpecsStandardMax);
    d.field("houseSpecsImprovedMax", &InGameValuesHolder::houseSpecsImprovedMax);
    d.field("addedValueOnRepair", &InGameValuesHolder::addedValueOnRepair);
    d.field("offersCount", &InGameValuesHolder::offersCount);
    d.field("deletePlayerPrefs", &InGameValuesHolder::deletePlayerPrefs);
    d.field("deleteLoginCredentals", &InGameValuesHolder::deleteLoginCredentals);
}

ENG_COMPONENT(InGameValuesHolder);

}  // namespace game
