#pragma once
// The command handlers and the argument helpers they share (inside the automation piece).
// A handler answers the members of a successful answer, or throws CommandError.
#include <optional>
#include <string>

#include "engine/automation/command_processor.hpp"
#include "engine/object.hpp"

namespace eng::automation::detail {

using Handler = Json (*)(CommandProcessor&, const Json& command);

std::string stringArg(const Json& c, const char* name);
std::optional<std::string> optionalStringArg(const Json& c, const char* name);
double numberArg(const Json& c, const char* name);
double numberArg(const Json& c, const char* name, double fallback);
bool boolArg(const Json& c, const char* name, bool fallback);

// The object at a path; an error naming the path when there is none.
Object& objectAt(World& w, const std::string& path);
Component& componentOf(Object& o, const std::string& type);
// Live values: references as paths, read back through the world.
JsonContext liveContext(World& w);

// Objects and their described state.
Json find(CommandProcessor&, const Json&);
Json get(CommandProcessor&, const Json&);
Json set(CommandProcessor&, const Json&);
Json call(CommandProcessor&, const Json&);
Json dump(CommandProcessor&, const Json&);
// Input as a player gives it.
Json tap(CommandProcessor&, const Json&);
Json back(CommandProcessor&, const Json&);
// Where an object lies on the layout, as x, y (top-left), w, h.
Json rect(CommandProcessor&, const Json&);
Json type(CommandProcessor&, const Json&);
// The running app: time, lifecycle, settings, logs, random draws, rendering.
Json advance(CommandProcessor&, const Json&);
Json pause(CommandProcessor&, const Json&);
Json resume(CommandProcessor&, const Json&);
Json prefs(CommandProcessor&, const Json&);
Json logs(CommandProcessor&, const Json&);
Json random(CommandProcessor&, const Json&);
Json screenshot(CommandProcessor&, const Json&);
Json quit(CommandProcessor&, const Json&);
// The backend, through the hook its client layer registers.
Json backend(CommandProcessor&, const Json&);
Json fault(CommandProcessor&, const Json&);

}  // namespace eng::automation::detail
