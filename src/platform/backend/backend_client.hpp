#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/errors.hpp"

namespace plat {

using Json = nlohmann::ordered_json;

struct BackendError {
    int code = 0;
    std::string message;

    // The codes the game handles by number.
    static constexpr int InvalidParameters = static_cast<int>(backend::ErrorCode::InvalidParams);
    static constexpr int AccountNotFound = static_cast<int>(backend::ErrorCode::AccountNotFound);
    static constexpr int EmailNotAvailable = static_cast<int>(backend::ErrorCode::EmailAddressNotAvailable);
    static constexpr int NameNotAvailable = static_cast<int>(backend::ErrorCode::NameNotAvailable);
    static constexpr int ServiceUnavailable = static_cast<int>(backend::ErrorCode::ServiceUnavailable);
    static constexpr int NotFound = static_cast<int>(backend::ErrorCode::NotFound);
    static constexpr int TooManySignInAttempts = static_cast<int>(backend::ErrorCode::TooManySignInAttempts);
    static constexpr int AccountHasEmail = static_cast<int>(backend::ErrorCode::AccountHasEmail);
};

// One planned answer: an error (code > 0) or just a late answer (code 0).
struct PlannedFault {
    int errorCode = 0;
    std::string message;
    double latencySeconds = 0;
};

// Faults the tests and the automation interface plan for chosen operations. The next
// `times` calls of an operation meet its entries in the order they were added.
class FaultPlan {
public:
    void add(std::string operation, int errorCode, std::string message = "", int times = 1,
             double latencySeconds = 0);
    void clear();
    // The fault of the next call of the operation, used up by this call.
    std::optional<PlannedFault> take(const std::string& operation);
    // Calls of the operation still planned.
    std::int64_t remaining(const std::string& operation) const;

private:
    struct Entry {
        PlannedFault fault;
        int times;
    };
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Entry>> entries_;
};

// The game's way to the backend. Every call returns at once; exactly one of the two
// callbacks runs later on the main thread (a null one is skipped), in call order.
class BackendClient {
public:
    virtual ~BackendClient() = default;

    virtual void call(std::string operation, Json args, std::function<void(const Json&)> onSuccess,
                      std::function<void(const BackendError&)> onError) = 0;

    FaultPlan& faults() { return faults_; }

    // From the last sign-in reply; empty before the first.
    const std::string& sessionTicket() const { return sessionTicket_; }
    const std::string& playerId() const { return playerId_; }
    bool isSignedIn() const { return !sessionTicket_.empty(); }

    // Sent with every sign-in and registration request.
    const std::string& titleId() const { return titleId_; }
    void setTitleId(std::string titleId) { titleId_ = std::move(titleId); }

    static bool carriesTitle(const std::string& operation);

    // The last failure of the device's own storage since asked, for the player to hear of:
    // only a backend that keeps its data on the device has one.
    virtual std::optional<backend::StorageProblem> takeStorageProblem() { return std::nullopt; }

protected:
    // The request as it goes out: sign-ins get the title id when they lack one.
    Json prepareArgs(const std::string& operation, Json args) const;
    // Called on the main thread with each successful reply, before its callback.
    void noteReply(const Json& reply);

private:
    FaultPlan faults_;
    std::string sessionTicket_;
    std::string playerId_;
    std::string titleId_;
};

}  // namespace plat
