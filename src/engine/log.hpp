#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Normal, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's diagnostic log. Every line is kept so tests and the automation interface can
// read the exact texts; lines also go to standard error unless silenced.
class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    static std::vector<LogLine> lines(size_t since = 0);
    static size_t count();
    static bool contains(std::string_view text, LogLevel level);
    static bool contains(std::string_view text);
    // Some line of that level holds `part` anywhere in it.
    static bool mentions(std::string_view part, LogLevel level);
    static void clear();
    static void setEcho(bool toStderr);

private:
    static void add(LogLevel level, std::string_view text);
};

}  // namespace eng
