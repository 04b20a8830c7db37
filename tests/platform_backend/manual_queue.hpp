#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/main_thread.hpp"

namespace plat::testing {

// A main-thread queue the test drains by hand, with a virtual clock for postAfter.
class ManualQueue final : public eng::MainThreadQueue {
public:
    void post(std::function<void()> fn) override { postAfter(0, std::move(fn)); }
    void postAfter(double seconds, std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            items_.push_back({now_ + seconds, std::move(fn)});
        }
        changed_.notify_all();
    }

    // Runs what is due, in posting order; work posted meanwhile waits for the next drain.
    int drain() {
        std::vector<Item> due;
        {
            std::lock_guard lock(mutex_);
            std::vector<Item> later;
            for (auto& item : items_) (item.due <= now_ ? due : later).push_back(std::move(item));
            items_ = std::move(later);
        }
        for (auto& item : due) item.fn();
        return static_cast<int>(due.size());
    }

    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_ += seconds;
    }

    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    // Blocks until at least n items wait (worker threads post them); false on timeout.
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return items_.size() >= n; });
    }

    // Waits for one reply and runs everything due, as a later frame would.
    int nextFrame() {
        waitFor(1);
        return drain();
    }

private:
    struct Item {
        double due;
        std::function<void()> fn;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Item> items_;
    double now_ = 0;
};

}  // namespace plat::testing
