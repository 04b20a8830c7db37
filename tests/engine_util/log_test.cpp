/*
 * Checks which log lines reach the terminal and which are only kept in memory. A guard object
 * swaps spdlog's default logger for one that writes to a string, and puts the old one back at the
 * end of the test.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>

#include "engine/log.hpp"

namespace {

// What reaches the terminal, through a logger that writes into a string.
struct Terminal {
    std::ostringstream out;
    // Initialized before the constructor body runs, so it holds the logger from before the swap.
    std::shared_ptr<spdlog::logger> before = spdlog::default_logger();
    Terminal() {
        auto logger = std::make_shared<spdlog::logger>("terminal", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
        // Level and text only, with no time, so the output can be compared exactly.
        logger->set_pattern("%l %v");
        spdlog::set_default_logger(logger);
        eng::Log::clear();
        eng::Log::setEcho(true);
    }
    // Runs before the members are destroyed, so the default logger no longer writes to `out` when
    // that stream goes away.
    ~Terminal() {
        eng::Log::setVerbose(false);
        eng::Log::setEcho(false);
        spdlog::set_default_logger(before);
    }
};

TEST(Log, DebugLinesAreKeptButReachTheTerminalOnlyWhenVerbose) {
    Terminal t;
    eng::Log::info("operator line");
    eng::Log::debug("detail line");
    eng::Log::error("broken line");
    EXPECT_EQ(t.out.str(), "info operator line\nerror broken line\n");

    // Kept all the same, with their level, for tests and the automation interface.
    EXPECT_TRUE(eng::Log::contains("detail line", eng::LogLevel::Debug));
    // A given level must match the line's own; without one, any level will do.
    EXPECT_FALSE(eng::Log::contains("detail line", eng::LogLevel::Normal));
    EXPECT_TRUE(eng::Log::contains("detail line"));
    EXPECT_TRUE(eng::Log::mentions("tail li"));

    // Drops the earlier output, so the next comparison sees new lines only.
    t.out.str("");
    eng::Log::setVerbose(true);
    eng::Log::debug("detail again");
    eng::Log::info("operator again");
    EXPECT_EQ(t.out.str(), "debug detail again\ninfo operator again\n");
}

}  // namespace
