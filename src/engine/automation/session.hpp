#pragma once
#include <functional>
#include <istream>
#include <string_view>

#include "engine/automation/command_processor.hpp"

namespace eng::automation {

// Reads one command per line until `quit` or the end of the input (which quits too) and
// writes exactly one answer line per command. Blank lines are not commands.
void runSession(CommandProcessor& p, std::istream& in, const std::function<void(std::string_view line)>& writeLine);

}  // namespace eng::automation
