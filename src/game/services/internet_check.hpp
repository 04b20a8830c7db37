#pragma once
// The connectivity probe that guards sign-in and loading: one blocking GET of a settings
// address. An empty address means this build has nothing to probe (the embedded backend
// plays offline), so it counts as connected.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class InternetCheck : public eng::Component {
public:
    static constexpr double kTimeoutSeconds = 5;
    static constexpr std::size_t kReadLimit = 80;

    // The probe of the running scene, set when it wakes.
    static InternetCheck* Instance();

    std::string addressToPing;
    eng::Ref<eng::Object> NoInternetPopup;

    // Connected: a reply status of 200 to 298. Otherwise logs, shows the popup, false.
    bool CheckInternetConnection();
    void EnableNoInternetConnectionPopup();

    void Awake() override;
    void OnDestroy() override;
    static void describe(eng::Describe<InternetCheck>& d);
};

}  // namespace game
