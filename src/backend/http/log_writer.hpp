#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace backend {

// Lines written to a stream by a thread of its own, as access logs are: a request only
// appends its line to a buffer, and the thread writes whatever has gathered every `interval`
// (sooner when a lot has), so a busy server makes one write for many lines and no request
// wakes a thread. Everything written has reached the stream once the writer is gone.
class LogWriter {
public:
    explicit LogWriter(std::ostream& out, std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Waits only when the stream has fallen far behind.
    void write(std::string_view line);

private:
    void run();

    static constexpr std::size_t kSoonBytes = 64 * 1024;
    static constexpr std::size_t kMaxWaitingBytes = 8 * 1024 * 1024;

    std::ostream& out_;
    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_, drained_;
    std::string waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace backend
