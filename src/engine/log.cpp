/*
 * Keeps log lines in one mutex-guarded store shared by the whole program and echoes them through
 * spdlog. The info, error and debug calls funnel into add, which stores a line before deciding
 * whether to echo it, so silenced lines can still be queried. Queries scan or copy the store under
 * the same lock.
 */
#include "engine/log.hpp"

#include <spdlog/spdlog.h>

namespace eng {
namespace {
struct Store {
    std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = true;
    bool verbose = false;
};
// Built on first use, so logging from another file's static initialiser already works.
Store& store() {
    static Store s;
    return s;
}
// A bounded buffer: a game that runs for days must not grow without end.
constexpr size_t kMaxLines = 200000;
}  // namespace

void Log::add(LogLevel level, std::string_view text) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    // Dropping the oldest 100000 at once keeps the costly shift rare; a `since` index taken
    // earlier then points at a later line.
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.push_back({level, std::string(text)});
    // The lock is still held from here on, so echoed lines keep the stored order.
    if (!s.echo) return;
    switch (level) {
        case LogLevel::Error: spdlog::error("{}", text); break;
        case LogLevel::Normal: spdlog::info("{}", text); break;
        case LogLevel::Debug:
            if (s.verbose) spdlog::debug("{}", text);
            break;
    }
}

void Log::info(std::string_view text) { add(LogLevel::Normal, text); }
void Log::error(std::string_view text) { add(LogLevel::Error, text); }
void Log::debug(std::string_view text) { add(LogLevel::Debug, text); }

std::vector<LogLine> Log::lines(size_t since) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    // Also keeps the iterator below in range: of 5 lines, since 3 copies the last two, since 5
    // none.
    if (since >= s.lines.size()) return {};
    return {s.lines.begin() + static_cast<long>(since), s.lines.end()};
}

size_t Log::count() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.lines.size();
}

bool Log::contains(std::string_view text, LogLevel level) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    for (auto& l : s.lines)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool Log::mentions(std::string_view part, LogLevel level) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    for (auto& l : s.lines)
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
}

bool Log::contains(std::string_view text) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    for (auto& l : s.lines)
        if (l.text == text) return true;
    return false;
}

bool Log::mentions(std::string_view part) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    for (auto& l : s.lines)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setEcho(bool toStderr) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.echo = toStderr;
}

void Log::setVerbose(bool showDebug) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.verbose = showDebug;
    // spdlog filters by its own level too, so debug lines need both this and the flag.
    spdlog::set_level(showDebug ? spdlog::level::debug : spdlog::level::info);
}

}  // namespace eng
