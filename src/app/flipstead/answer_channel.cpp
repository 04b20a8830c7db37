/*
 * Keeps a duplicate of standard output for the answers and points the usual descriptor at standard
 * error.
 */
#include "answer_channel.hpp"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace flipstead {

AnswerChannel::AnswerChannel() {
    // Text still buffered has to leave before the switch, or it would come out on standard error.
    std::cout.flush();
    std::fflush(stdout);
    fd_ = ::dup(STDOUT_FILENO);
    if (fd_ < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        throw std::runtime_error("cannot set up the answer channel on standard output");
}

AnswerChannel::~AnswerChannel() {
    if (fd_ >= 0) ::close(fd_);
}

bool AnswerChannel::writeLine(std::string_view line) {
    std::string out(line);
    out += '\n';
    size_t done = 0;
    while (done < out.size()) {
        // A write may take only part of the line, so done advances until all bytes are out; an
        // interrupted call is repeated.
        ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace flipstead
