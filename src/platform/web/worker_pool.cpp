/*
 * Hands queued jobs to a fixed set of threads and sends results back through the main-thread
 * queue. The mutex guards jobs_ and stopping_, while posted callbacks share alive_ so that one
 * running after shutdown does nothing. Each accepted job pairs one workStarted with one workDone,
 * whether it ran or was dropped.
 */
#include "platform/web/worker_pool.hpp"

#include <algorithm>

namespace plat {

WorkerPool::WorkerPool(eng::MainThreadQueue& queue, int threads)
    : queue_(queue), alive_(std::make_shared<bool>(true)) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        for (size_t i = 0; i < jobs_.size(); ++i) queue_.workDone();  // dropped unanswered
        jobs_.clear();
    }
    // Done without the lock, because the waking workers need it to see stopping_ before they can
    // be joined.
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    *alive_ = false;
}

bool WorkerPool::stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.workStarted();
        jobs_.push_back([this, job = std::move(job)] {
            job();
            // Comes after the job, so its reply is already queued when the work counts as done.
            queue_.workDone();
        });
    }
    wake_.notify_one();
}

void WorkerPool::post(std::function<void()> fn) {
    queue_.post([alive = alive_, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

void WorkerPool::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so a slow fetch does not keep other workers from taking jobs.
        job();
    }
}

}  // namespace plat
