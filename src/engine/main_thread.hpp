#pragma once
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
};

}  // namespace eng
