#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/main_thread.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {

struct PushNotice {
    std::int64_t id = 0;
    std::string senderId;
    std::string subject;
    std::string message;
    std::string sentAt;  // UTC, ISO 8601
};

// Push messages for the signed-in player: polled from the backend while started, each
// handed once to the listener on the main thread.
class PushService {
public:
    PushService(BackendClient& backend, eng::MainThreadQueue& queue, double pollSeconds = 15.0);
    ~PushService();
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    void start(std::string appId, std::function<void(const PushNotice&)> onNotice);
    void stop();
    bool isStarted() const { return started_; }
    const std::string& appId() const { return appId_; }

    // Polls at once (when signed in and no poll is running), besides the regular polls.
    void pollNow();

private:
    void scheduleNext();

    BackendClient& backend_;
    eng::MainThreadQueue& queue_;
    double pollSeconds_;
    bool started_ = false;
    bool polling_ = false;
    std::uint64_t generation_ = 0;  // a stop or restart retires the timers set before it
    std::string appId_;
    std::function<void(const PushNotice&)> onNotice_;
    std::shared_ptr<PushService*> self_;
};

}  // namespace plat
