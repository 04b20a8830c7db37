/*
 * Lines gather in one string under a mutex; a background thread swaps that string out and writes
 * it with the lock released, so callers block only while the backlog is at its limit.
 */
#include "backend/http/log_writer.hpp"

namespace backend {

LogWriter::LogWriter(std::ostream& out, std::chrono::milliseconds interval)
    : out_(out), interval_(interval), thread_([this] { run(); }) {}

LogWriter::~LogWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LogWriter::write(std::string_view line) {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return waiting_.size() < kMaxWaitingBytes; });
    const bool wasSmall = waiting_.size() < kSoonBytes;
    waiting_.append(line);
    waiting_.push_back('\n');
    // Only the append that crosses the threshold signals, so later lines of the same batch cost no
    // wake-up.
    const bool wake = wasSmall && waiting_.size() >= kSoonBytes;
    lock.unlock();
    if (wake) wake_.notify_one();
}

void LogWriter::run() {
    std::string out;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, interval_, [&] { return stopping_ || waiting_.size() >= kSoonBytes; });
        if (waiting_.empty()) {
            // Ends only with an empty buffer, so the last lines still get written.
            if (stopping_) return;
            continue;
        }
        out.swap(waiting_);
        lock.unlock();
        drained_.notify_all();
        out_.write(out.data(), static_cast<std::streamsize>(out.size()));
        out_.flush();
        out.clear();
        lock.lock();
    }
}

}  // namespace backend
