#pragma once
#include <string_view>

namespace flipstead {

// The automation answers own standard output: everything else that writes there (a library,
// a stray print) is sent to standard error instead, so a tool reading answers never sees a
// line that is not one.
class AnswerChannel {
public:
    AnswerChannel();
    ~AnswerChannel();
    AnswerChannel(const AnswerChannel&) = delete;
    AnswerChannel& operator=(const AnswerChannel&) = delete;

    // One answer and its newline; false once the reader has gone.
    bool writeLine(std::string_view line);

private:
    int fd_ = -1;
};

}  // namespace flipstead
