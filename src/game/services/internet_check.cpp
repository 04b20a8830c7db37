#include "game/services/internet_check.hpp"

#include "engine/log.hpp"
#include "platform/web/url_fetch.hpp"

namespace game {
namespace {
eng::Ref<InternetCheck> instance;
}

InternetCheck* InternetCheck::Instance() { return instance.get(); }

void InternetCheck::Awake() { instance = eng::Ref<InternetCheck>(this); }

void InternetCheck::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

bool InternetCheck::CheckInternetConnection() {
    if (addressToPing.empty()) return true;
    plat::FetchLimits limits;
    limits.timeoutSeconds = kTimeoutSeconds;
    limits.maxBodyBytes = kReadLimit;
    limits.truncateAtLimit = true;
    const plat::WebResponse reply = plat::fetchUrl(addressToPing, limits);
    if (reply.status >= 200 && reply.status <= 298) return true;
    eng::Log::info("checking of connection failed");
    if (NoInternetPopup) NoInternetPopup->SetActive(true);
    return false;
}

void InternetCheck::EnableNoInternetConnectionPopup() {
    eng::Log::info("There is no internet");
    if (NoInternetPopup) NoInternetPopup->SetActive(true);
}

void InternetCheck::describe(eng::Describe<InternetCheck>& d) {
    d.field("addressToPing", &InternetCheck::addressToPing);
    d.field("NoInternetPopup", &InternetCheck::NoInternetPopup);
    d.method("CheckInternetConnection", &InternetCheck::CheckInternetConnection);
    d.method("EnableNoInternetConnectionPopup", &InternetCheck::EnableNoInternetConnectionPopup);
}

ENG_COMPONENT(InternetCheck);

}  // namespace game
