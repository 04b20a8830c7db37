/*
 * Each event is built as a JSON object and passed to write(), which appends it to the file, if
 * there is one, and then keeps it in memory. One mutex covers both steps, so the two records have
 * the same order.
 */
#include "platform/analytics/analytics.hpp"

#include <fstream>

#include "engine/log.hpp"

namespace plat {

Analytics::Analytics() = default;

Analytics::Analytics(std::filesystem::path file) : file_(std::move(file)) {}

void Analytics::progression(const std::string& status, const std::string& name, double wallUtc) {
    write(Json{{"type", "progression"}, {"time", wallUtc}, {"status", status}, {"name", name}});
}

void Analytics::purchase(const std::string& currency, std::int64_t amount, const std::string& itemType,
                         const std::string& itemId, double wallUtc) {
    write(Json{{"type", "purchase"},
               {"time", wallUtc},
               {"currency", currency},
               {"amount", amount},
               {"itemType", itemType},
               {"itemId", itemId}});
}

std::vector<Analytics::Json> Analytics::events() const {
    // Returns a copy made under the lock, so the caller can walk it while new events arrive.
    std::lock_guard lock(mutex_);
    return events_;
}

void Analytics::write(Json event) {
    std::lock_guard lock(mutex_);
    if (!file_.empty()) {
        std::error_code ec;
        // A bare file name has no folder to make. An error here is ignored because opening the
        // file then fails and is noticed below.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        std::ofstream out(file_, std::ios::app);
        out << event.dump() << '\n';
        out.flush();
        // Only the first failure is logged, but each event is still tried and still kept in
        // memory.
        if (!out && !failureLogged_) {
            failureLogged_ = true;
            eng::Log::error("Analytics events could not be written to " + file_.string());
        }
    }
    events_.push_back(std::move(event));
}

}  // namespace plat
