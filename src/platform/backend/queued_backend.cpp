#include "platform/backend/queued_backend.hpp"

#include <map>

#include "backend/errors.hpp"

namespace plat {

// A finished reply waiting on the main thread for the replies before it.
struct QueuedBackend::Delivery {
    bool ok = false;
    Json result;
    BackendError error;
    std::function<void(const Json&)> onSuccess;
    std::function<void(const BackendError&)> onError;
};

// Main-thread side, kept alive by the posted deliveries so a reply arriving after the
// client is gone is dropped instead of touching it.
struct QueuedBackend::Shared {
    QueuedBackend* owner = nullptr;
    std::uint64_t nextToRun = 0;
    std::map<std::uint64_t, Delivery> waiting;

    // Replies may reach the main thread out of order (planned latency); they run in call order.
    void arrive(std::uint64_t seq, Delivery delivery) {
        if (!owner) return;
        waiting.emplace(seq, std::move(delivery));
        while (owner && !waiting.empty() && waiting.begin()->first == nextToRun) {
            Delivery d = std::move(waiting.begin()->second);
            waiting.erase(waiting.begin());
            ++nextToRun;
            if (d.ok) {
                owner->noteReply(d.result);
                if (d.onSuccess) d.onSuccess(d.result);
            } else if (d.onError) {
                d.onError(d.error);
            }
        }
    }
};

QueuedBackend::QueuedBackend(eng::MainThreadQueue& queue) : queue_(queue), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

QueuedBackend::~QueuedBackend() {
    stopWorker();
    shared_->owner = nullptr;
}

void QueuedBackend::startWorker() { worker_ = std::thread([this] { run(); }); }

void QueuedBackend::stopWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void QueuedBackend::call(std::string operation, Json args, std::function<void(const Json&)> onSuccess,
                         std::function<void(const BackendError&)> onError) {
    Job job{nextSeq_++, std::move(operation), {}, sessionTicket(), {}, std::move(onSuccess), std::move(onError)};
    job.args = prepareArgs(job.operation, std::move(args));
    job.fault = faults().take(job.operation);
    if (!job.fault && answersInPlace(job.operation)) {
        std::unique_lock lock(mutex_);
        // With nothing before it, the read sees what it would see on the worker.
        if (jobs_.empty() && !working_) {
            lock.unlock();
            queue_.post(deliveryOf(job.seq, answer(job)));
            return;
        }
    }
    queue_.workStarted();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void QueuedBackend::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything asked has been answered
            job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
        }
        const double latency = job.fault ? job.fault->latencySeconds : 0;
        auto deliver = deliveryOf(job.seq, answer(job));
        if (latency > 0) queue_.postAfter(latency, std::move(deliver));
        else queue_.post(std::move(deliver));
        {
            std::lock_guard lock(mutex_);
            working_ = false;
        }
        queue_.workDone();
    }
}

QueuedBackend::Delivery QueuedBackend::answer(Job& job) {
    Delivery d;
    d.onSuccess = std::move(job.onSuccess);
    d.onError = std::move(job.onError);
    if (job.fault && job.fault->errorCode != 0) {
        // A planned failure never reaches the service, so nothing changes.
        d.error = {job.fault->errorCode, job.fault->message.empty()
                                             ? backend::errorName(static_cast<backend::ErrorCode>(job.fault->errorCode))
                                             : job.fault->message};
        return d;
    }
    backend::Outcome out = execute(job.operation, job.args, job.ticket);
    d.ok = out.ok;
    d.result = std::move(out.result);
    d.error = {out.errorCode, std::move(out.errorMessage)};
    return d;
}

std::function<void()> QueuedBackend::deliveryOf(std::uint64_t seq, Delivery d) {
    return [shared = shared_, seq, d = std::move(d)]() mutable { shared->arrive(seq, std::move(d)); };
}

}  // namespace plat
