/*
 * Runs commands line by line, testing finished() before getline so that a finished session does
 * not wait for more input.
 */
#include "engine/automation/session.hpp"

#include <string>

namespace eng::automation {

void runSession(CommandProcessor& p, std::istream& in, const std::function<void(std::string_view)>& writeLine) {
    std::string line;
    while (!p.finished() && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        writeLine(p.handleLine(line));
    }
    p.finish();
}

}  // namespace eng::automation
