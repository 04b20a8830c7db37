#pragma once
#include <atomic>
#include <functional>

namespace eng {

// Work handed to the game's one thread. Services that answer asynchronously post their
// replies here, so a reply never runs inside the call that asked for it.
class MainThreadQueue {
public:
    virtual ~MainThreadQueue() = default;
    // Safe from any thread; fn runs on the main thread in a later frame.
    virtual void post(std::function<void()> fn) = 0;
    // As post, but not before that much unscaled (real) time has passed.
    virtual void postAfter(double realSeconds, std::function<void()> fn) = 0;

    // Work handed to another thread whose answer will be posted here. A run on the virtual
    // clock that is driven by a tool waits in real time while some is out, rather than
    // racing ahead of it. Call workDone() after posting the answer (or on giving up).
    void workStarted() { ++outstanding_; }
    void workDone() { --outstanding_; }
    int outstandingWork() const { return outstanding_.load(); }

private:
    std::atomic<int> outstanding_{0};
};

}  // namespace eng
