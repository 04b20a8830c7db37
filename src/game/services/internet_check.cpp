/*
 * Fetches a configured address on a worker thread and tells the main thread whether the reply
 * counted as a connection. A check runs from CheckInternetConnection through the worker to probed,
 * which shows the popup on failure and then calls back. The callbacks test their reference first,
 * so a destroyed probe answers nobody. WhenConnected finds the probe through the shared instance
 * that Awake sets and OnDestroy clears.
 */
#include "game/services/internet_check.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "platform/web/url_fetch.hpp"
#include "platform/web/worker_pool.hpp"

namespace game {
namespace {
eng::Ref<InternetCheck> instance;

// A server that answers outside the range still counts as offline: 204 passes, 404 does not.
bool connectedReply(const plat::WebResponse& reply) { return reply.ok() && reply.status >= 200 && reply.status <= 298; }
}  // namespace

InternetCheck* InternetCheck::Instance() { return instance.get(); }

InternetCheck::InternetCheck() = default;
InternetCheck::~InternetCheck() = default;

void InternetCheck::Awake() { instance = eng::Ref<InternetCheck>(this); }

void InternetCheck::OnDestroy() {
    // Its worker posts into the world: it stops while the world still stands.
    if (worker_) worker_->shutdown();
    // A newer scene's probe may already have taken the slot, so only the holder clears it.
    if (instance.get() == this) instance.reset();
}

void InternetCheck::CheckInternetConnection(std::function<void(bool)> answered) {
    eng::Ref<InternetCheck> self(this);
    if (addressToPing.empty()) {
        // Posted, not called directly, so the answer comes after this call has returned, just as
        // with a real probe.
        world().post([self, answered = std::move(answered)] {
            if (self) self->probed(true, answered);
        });
        return;
    }
    // One worker: probes are rare, and a second one waits behind the first.
    if (!worker_) worker_ = std::make_unique<plat::WorkerPool>(world(), 1);
    plat::FetchLimits limits;
    limits.timeoutSeconds = kTimeoutSeconds;
    limits.maxBodyBytes = kReadLimit;
    limits.truncateAtLimit = true;
    // The address and limits are copied into the job, so the worker thread touches no member of
    // the component.
    worker_->run<bool>([url = addressToPing, limits] { return connectedReply(plat::fetchUrl(url, limits)); },
                       [self, answered = std::move(answered)](bool connected) {
                           if (self) self->probed(connected, answered);
                       });
}

void InternetCheck::CheckInternetConnection() { CheckInternetConnection(nullptr); }

// Without a connection `then` is dropped, not kept for later: the caller has to ask again.
void InternetCheck::WhenConnected(std::function<void()> then) {
    InternetCheck* probe = Instance();
    if (!probe) {
        then();
        return;
    }
    probe->CheckInternetConnection([then = std::move(then)](bool connected) {
        if (connected) then();
    });
}

void InternetCheck::probed(bool connected, const std::function<void(bool)>& answered) {
    if (!connected) {
        eng::Log::info("checking of connection failed");
        if (NoInternetPopup) NoInternetPopup->SetActive(true);
    }
    // Empty when nobody waits, as in the overload without a parameter.
    if (answered) answered(connected);
}

void InternetCheck::EnableNoInternetConnectionPopup() {
    eng::Log::info("There is no internet");
    if (NoInternetPopup) NoInternetPopup->SetActive(true);
}

void InternetCheck::describe(eng::Describe<InternetCheck>& d) {
    d.field("addressToPing", &InternetCheck::addressToPing);
    d.field("NoInternetPopup", &InternetCheck::NoInternetPopup);
    // The cast picks the overload without a parameter; the bare name would be ambiguous.
    d.method("CheckInternetConnection", static_cast<void (InternetCheck::*)()>(&InternetCheck::CheckInternetConnection));
    d.method("EnableNoInternetConnectionPopup", &InternetCheck::EnableNoInternetConnectionPopup);
}

ENG_COMPONENT(InternetCheck);

}  // namespace game
