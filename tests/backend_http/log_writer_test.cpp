/*
 * Writes to one LogWriter from four threads, then reads the stream back and counts each line. The
 * stream is read only after the inner block has destroyed the writer, which is the point by which
 * every line must have arrived.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/log_writer.hpp"

namespace backend::testing {
namespace {

// Lines from many threads arrive whole, each once, and all of them by the time the writer is gone.
TEST(LogWriter, EveryLineArrivesWholeOnce) {
    std::ostringstream out;
    {
        LogWriter log(out, std::chrono::milliseconds(1));
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&log, t] {
                for (int i = 0; i < 5000; ++i) log.write("thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        for (auto& w : writers) w.join();
        log.write("last");
    }
    std::istringstream in(out.str());
    std::vector<std::vector<int>> seen(4, std::vector<int>(5000, 0));
    std::string line, lastLine;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        lastLine = line;
        int t = -1, i = -1;
        // A whole numbered line adds one to its own counter; "last" does not match, which is why
        // the total is 20,001.
        if (std::sscanf(line.c_str(), "thread %d line %d", &t, &i) == 2) ++seen.at(t).at(i);
    }
    EXPECT_EQ(lines, 4 * 5000 + 1);
    EXPECT_EQ(lastLine, "last");
    for (const auto& counts : seen)
        for (int c : counts) ASSERT_EQ(c, 1);
}

}  // namespace
}  // namespace backend::testing
