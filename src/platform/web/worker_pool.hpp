#pragma once
// Background threads for blocking work (fetches, disk), whose results go back to the main
// thread through its queue. Results of a pool that has been shut down are dropped, so a
// reply never reaches an owner that is gone.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/main_thread.hpp"

namespace plat {

class WorkerPool {
public:
    WorkerPool(eng::MainThreadQueue& queue, int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs work on a worker; then, in a later frame on the main thread, deliver(result)
    // (when given).
    template <class R>
    void run(std::function<R()> work, std::function<void(R)> deliver) {
        enqueue([this, work = std::move(work), deliver = std::move(deliver)]() mutable {
            auto result = std::make_shared<R>(work());
            if (!deliver) return;
            post([deliver = std::move(deliver), result]() mutable { deliver(std::move(*result)); });
        });
    }

    // Stops taking work, waits for the jobs that are running and drops the rest. Nothing
    // is posted afterwards. Idempotent; the destructor calls it.
    void shutdown();
    bool stopped() const;

private:
    void enqueue(std::function<void()> job);
    // Posts fn unless the pool has shut down by the time it runs on the main thread.
    void post(std::function<void()> fn);
    void loop();

    eng::MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_;  // read and cleared on the main thread only
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace plat
