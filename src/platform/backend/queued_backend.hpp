#pragma once
// What every backend client shares: calls go to a worker thread in call order, planned
// faults are applied there, and replies run on the main thread in call order.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backend/service.hpp"
#include "engine/main_thread.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {

class QueuedBackend : public BackendClient {
public:
    ~QueuedBackend() override;
    QueuedBackend(const QueuedBackend&) = delete;
    QueuedBackend& operator=(const QueuedBackend&) = delete;

    void call(std::string operation, Json args, std::function<void(const Json&)> onSuccess,
              std::function<void(const BackendError&)> onError) final;

protected:
    explicit QueuedBackend(eng::MainThreadQueue& queue);
    // Runs one call on the worker thread.
    virtual backend::Outcome execute(const std::string& operation, const Json& args, const std::string& ticket) = 0;
    // Reads cheap enough to answer on the caller's thread when nothing is queued before them
    // (the reply still waits for a later frame): the hand-over would cost more than the read.
    virtual bool answersInPlace(const std::string& operation) const { return false; }
    // The worker runs execute(), so it starts once the derived client is whole and stops
    // (after answering everything asked) before any of it goes: call both from the derived class.
    void startWorker();
    void stopWorker();

private:
    struct Job {
        std::uint64_t seq;
        std::string operation;
        Json args;
        std::string ticket;
        std::optional<PlannedFault> fault;
        std::function<void(const Json&)> onSuccess;
        std::function<void(const BackendError&)> onError;
    };
    struct Delivery;
    struct Shared;

    void run();
    Delivery answer(Job& job);
    std::function<void()> deliveryOf(std::uint64_t seq, Delivery d);

    eng::MainThreadQueue& queue_;
    std::shared_ptr<Shared> shared_;
    std::uint64_t nextSeq_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool working_ = false;  // the worker is answering a job
    std::thread worker_;
};

}  // namespace plat
