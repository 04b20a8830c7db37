// tap and type: input as a player gives it, through the click dispatch.
#include "engine/automation/commands.hpp"

namespace eng::automation::detail {

// The click dispatch and layout are not in the engine yet.
Json tap(CommandProcessor&, const Json&) { throw CommandError("not available"); }
Json type(CommandProcessor&, const Json&) { throw CommandError("not available"); }

}  // namespace eng::automation::detail
