#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Normal: what an operator needs to see. Debug: the detail behind it, shown with --verbose.
enum class LogLevel { Normal, Error, Debug };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's diagnostic log. Every line is kept, whatever its level, so tests and the
// automation interface can read the exact texts; lines also go to standard error unless
// silenced, debug lines only when verbose.
class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    static void debug(std::string_view text);
    static std::vector<LogLine> lines(size_t since = 0);
    static size_t count();
    static bool contains(std::string_view text, LogLevel level);
    // At any level.
    static bool contains(std::string_view text);
    // Some line of that level (or of any level) holds `part` anywhere in it.
    static bool mentions(std::string_view part, LogLevel level);
    static bool mentions(std::string_view part);
    static void clear();
    static void setEcho(bool toStderr);
    static void setVerbose(bool showDebug);

private:
    static void add(LogLevel level, std::string_view text);
};

}  // namespace eng
