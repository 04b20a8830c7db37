/*
 * Keeps what every backend client shares: the plan of faults and the session taken from sign-in
 * replies. Planned faults are stored per operation, and each take() uses up one call of the front
 * entry. Requests get the title id on their way out, and successful replies are searched for a
 * ticket and a player id on their way back.
 */
#include "platform/backend/backend_client.hpp"

namespace plat {

void FaultPlan::add(std::string operation, int errorCode, std::string message, int times, double latencySeconds) {
    if (times <= 0) return;
    std::lock_guard lock(mutex_);
    entries_[std::move(operation)].push_back(
        Entry{PlannedFault{errorCode, std::move(message), latencySeconds < 0 ? 0 : latencySeconds}, times});
}

void FaultPlan::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::optional<PlannedFault> FaultPlan::take(const std::string& operation) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(operation);
    if (it == entries_.end() || it->second.empty()) return std::nullopt;
    Entry& front = it->second.front();
    PlannedFault fault = front.fault;
    // An entry added with times 2 is returned twice: going from 2 to 1 keeps it in front, going
    // from 1 to 0 drops it so the next entry applies.
    if (--front.times == 0) it->second.pop_front();
    if (it->second.empty()) entries_.erase(it);
    return fault;
}

std::int64_t FaultPlan::remaining(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(operation);
    std::int64_t n = 0;
    if (it != entries_.end())
        for (const auto& e : it->second) n += e.times;
    return n;
}

bool BackendClient::carriesTitle(const std::string& operation) {
    return operation == "SilentlyAuthenticate" || operation == "LoginWithEmail" || operation == "SignUpWithEmail" ||
           operation == "ForgotPassword" || operation == "LoginPlayfabWithFacebook";
}

Json BackendClient::prepareArgs(const std::string& operation, Json args) const {
    if (args.is_null()) args = Json::object();
    if (carriesTitle(operation) && args.is_object() && !args.contains("titleId")) args["titleId"] = titleId_;
    return args;
}

void BackendClient::noteReply(const Json& reply) {
    if (!reply.is_object()) return;
    const auto ticket = reply.find("SessionTicket");
    const auto player = reply.find("PlayFabId");
    // Both must be strings in the same reply, so the ticket and the player id cannot come from
    // different sign-ins; other replies leave the session as it was.
    if (ticket != reply.end() && ticket->is_string() && player != reply.end() && player->is_string()) {
        sessionTicket_ = ticket->get<std::string>();
        playerId_ = player->get<std::string>();
    }
}

}  // namespace plat
