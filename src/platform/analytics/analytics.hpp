#pragma once
// The analytics layer: progression and purchase events, one JSON object per line in a file
// of the data folder ("analytics.jsonl"), each stamped with the wall clock. Without a file
// the events are only kept in memory. Events carry no credentials by construction: only
// the fields below exist.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {

class Analytics {
public:
    using Json = nlohmann::ordered_json;

    Analytics();  // in memory only
    explicit Analytics(std::filesystem::path file);

    // status: "start", "complete" or "fail"; name: e.g. "Level7".
    void progression(const std::string& status, const std::string& name, double wallUtc);
    void purchase(const std::string& currency, std::int64_t amount, const std::string& itemType,
                  const std::string& itemId, double wallUtc);

    // The events of this run, in order.
    std::vector<Json> events() const;
    const std::filesystem::path& file() const { return file_; }

private:
    void write(Json event);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<Json> events_;
    bool failureLogged_ = false;
};

}  // namespace plat
