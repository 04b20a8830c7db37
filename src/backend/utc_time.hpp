#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace backend {

// Milliseconds since 1970-01-01 UTC.
using Clock = std::function<std::int64_t()>;
std::int64_t systemNowMs();

// A clock that its owner sets, for a service whose time follows a simulated one. Read from any
// thread; it never runs backwards, as a server's clock must not.
class SetClock {
public:
    explicit SetClock(std::int64_t startMs) : ms_(startMs) {}
    // An earlier time than the clock's leaves it where it is.
    void set(std::int64_t ms);
    std::int64_t nowMs() const { return ms_.load(std::memory_order_relaxed); }
    // Valid while this clock lives.
    Clock reader() const {
        return [this] { return nowMs(); };
    }

private:
    std::atomic<std::int64_t> ms_;
};

// "2024-05-01T10:20:30.123Z"
std::string formatUtcMs(std::int64_t ms);
// Reads the form above (fraction optional, "Z" required); nullopt when it is not that form.
std::optional<std::int64_t> parseUtcMs(const std::string& text);

}  // namespace backend
