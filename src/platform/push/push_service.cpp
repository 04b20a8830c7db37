/*
 * Polls the backend on a timer that renews itself and passes the messages to the listener. The
 * timer and reply closures share self_, whose inner pointer the destructor nulls, so a late one
 * finds null instead of a destroyed service. polling_ keeps requests from overlapping.
 */
#include "platform/push/push_service.hpp"

#include <stdexcept>

#include "engine/log.hpp"

namespace plat {

PushService::PushService(BackendClient& backend, eng::MainThreadQueue& queue, double pollSeconds)
    : backend_(backend), queue_(queue), pollSeconds_(pollSeconds), self_(std::make_shared<PushService*>(this)) {
    // Written as a negation so that NaN is refused too.
    if (!(pollSeconds_ > 0)) throw std::invalid_argument("the push poll period must be positive");
}

PushService::~PushService() { *self_ = nullptr; }

void PushService::start(std::string appId, std::function<void(const PushNotice&)> onNotice) {
    if (appId.empty()) throw std::invalid_argument("the push service needs an application id");
    appId_ = std::move(appId);
    onNotice_ = std::move(onNotice);
    started_ = true;
    // Ends the earlier timer chain on a repeated start, which would otherwise poll beside the new
    // one. The first poll comes after a full period.
    ++generation_;
    scheduleNext();
}

void PushService::stop() {
    started_ = false;
    ++generation_;
}

void PushService::scheduleNext() {
    queue_.postAfter(pollSeconds_, [self = self_, generation = generation_] {
        if (!*self || (*self)->generation_ != generation) return;
        (*self)->pollNow();
        (*self)->scheduleNext();
    });
}

void PushService::pollNow() {
    if (!started_ || polling_ || !backend_.isSignedIn()) return;
    polling_ = true;
    backend_.call(
        "GetPushMessages", Json{{"appId", appId_}},
        [self = self_](const Json& reply) {
            if (!*self) return;
            PushService& me = **self;
            // Cleared before the started_ check; otherwise a reply arriving after stop would block
            // polling after a restart.
            me.polling_ = false;
            if (!me.started_) return;
            for (const auto& m : reply.value("Messages", Json::array())) {
                PushNotice n;
                n.id = m.value("Id", std::int64_t{0});
                n.senderId = m.value("SenderId", "");
                n.subject = m.value("Subject", "");
                n.message = m.value("Message", "");
                n.sentAt = m.value("Timestamp", "");
                if (me.onNotice_) me.onNotice_(n);
            }
        },
        [self = self_](const BackendError& e) {
            if (!*self) return;
            (*self)->polling_ = false;
            eng::Log::info("Push poll failed: " + std::to_string(e.code));
        });
}

}  // namespace plat
