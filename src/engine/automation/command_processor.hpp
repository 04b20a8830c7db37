#pragma once
// The automation interface: one JSON command in, one JSON answer out. Every test tool
// outside the code drives the game through it, so the commands and their answers are a
// stable interface:
//
//   advance    seconds, fps (30)          runs ceil(seconds*fps) frames of 1/fps s
//                                         -> frames, time (game time), realtime
//   tap        path                       presses at the object's centre in one frame and
//                                         releases in the next -> hit (path or null), at
//   back                                  the back action (Escape) for one frame: ends the
//                                         typing or presses the close button on top -> hit
//   type       path, text                 enters the text into an input field as a player
//                                         does (focus, text, end of edit) -> text
//   find       component, active (true)   -> paths, in hierarchy order (active: shown only)
//   get        path, component, field     -> value ("enabled" reads the component's state)
//   set        path, component, field, value -> value as read back
//   call       path, component, method, args ([]) -> value (null for no result)
//   dump       path (optional)            -> tree: a node, or the list of root nodes
//              node: {name, path, active, activeInHierarchy,
//                     components: [{type, enabled, fields}], children: [node]}
//   random     draws                      the next draws of Random::current() -> pending
//   fault      operation, error, message, times, latency  (needs a BackendHook)
//   backend    operation, args            runs frames until the reply (30 s at most)
//   pause / resume (away s)               the app goes to the background and comes back
//   prefs      key, value (optional)      reads or writes the settings store; an integer
//                                         is an int, another number a float, a string a
//                                         string, null deletes -> value, kind
//   logs       since (0)                  -> lines [{index, level, text}], next (level: normal, error, debug)
//   screenshot file                       -> file
//   quit                                  saves what the app saves on exit; the session ends
//
// Values are JSON in the live form: a reference reads as the target's path (null when
// gone), a prefab template as {"prefab": name}. Paths are "/Root/Child", "name[2]" for the
// third sibling of that name. Every answer is {"ok": true, ...} or {"ok": false, "error"}.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/automation/host.hpp"
#include "engine/describe.hpp"

namespace eng {
class World;
}

namespace eng::automation {

// A command that cannot run; its text is the answer's "error".
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandProcessor {
public:
    explicit CommandProcessor(Host& host) : host_(host) {}

    // One line in, one answer line out (without the newline). Never throws.
    std::string handleLine(std::string_view line);
    // One command to its answer. Never throws.
    Json handle(const Json& command);

    // After `quit` (or finish()) the session is over.
    bool finished() const { return finished_; }
    // Ends the session as `quit` does, unless it has ended already (end of input).
    void finish();

    Host& host() { return host_; }
    World& world() { return host_.world(); }

    // The frame rate of commands that run frames without saying one.
    double defaultFps = 30;
    // Runs `n` frames of `dt` seconds through the host.
    void runFrames(int64_t n, double dt);

private:
    Host& host_;
    bool finished_ = false;
};

// Writes an answer as one line: invalid UTF-8 in texts is replaced rather than thrown on.
std::string answerLine(const Json& answer);

}  // namespace eng::automation
