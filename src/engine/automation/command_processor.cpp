/*
 * Turns a line of JSON into a line of answer: the text is parsed, its op looked up in a fixed
 * table, and the handler's result or exception made into an object with "ok". Handlers read their
 * arguments through the helpers at the end, which report a bad one by throwing CommandError for
 * handle() to catch. Handlers that need time to pass call back into runFrames(), which steps the
 * world through the host. Once finish() has run, handle() starts no more handlers.
 */
#include "engine/automation/command_processor.hpp"

#include <cmath>
#include <utility>

#include "engine/automation/commands.hpp"
#include "engine/json_text.hpp"
#include "engine/ref.hpp"
#include "engine/world.hpp"

namespace eng::automation {

namespace {

struct Op {
    const char* name;
    detail::Handler handler;
};

constexpr Op kOps[] = {
    {"advance", detail::advance}, {"tap", detail::tap},       {"back", detail::back},       {"type", detail::type},
    {"rect", detail::rect},
    {"find", detail::find},       {"get", detail::get},       {"set", detail::set},
    {"call", detail::call},       {"dump", detail::dump},     {"random", detail::random},
    {"fault", detail::fault},     {"pause", detail::pause},   {"resume", detail::resume},
    {"prefs", detail::prefs},     {"backend", detail::backend}, {"logs", detail::logs},
    {"screenshot", detail::screenshot}, {"quit", detail::quit},
};

Json failure(std::string text) { return Json{{"ok", false}, {"error", std::move(text)}}; }

}  // namespace

// An indent of -1 writes no line breaks, and those inside texts are escaped, so the answer stays
// on one line.
std::string answerLine(const Json& answer) { return answer.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string CommandProcessor::handleLine(std::string_view line) {
    Json command;
    try {
        command = parseJsonText(line);
    } catch (const JsonTextError& e) {
        return answerLine(failure(std::string("malformed JSON: ") + e.what()));
    }
    return answerLine(handle(command));
}

Json CommandProcessor::handle(const Json& command) {
    if (!command.is_object()) return failure("a command is a JSON object with an \"op\"");
    auto op = command.find("op");
    if (op == command.end() || !op->is_string()) return failure("missing \"op\"");
    const std::string& name = op->get_ref<const std::string&>();
    const Op* found = nullptr;
    for (auto& o : kOps)
        if (name == o.name) found = &o;
    if (!found) return failure("unknown op \"" + name + "\"");
    // Tested before the handler runs, so the quit that ends the session still gets its own answer.
    if (finished_) return failure("the session has ended");
    try {
        Json members = found->handler(*this, command);
        // backend and fault bring their own "ok", which may be false and must not be wrapped as a
        // success.
        if (members.is_object() && members.contains("ok")) return members;  // a whole answer already
        Json answer{{"ok", true}};
        // The members join the "ok": {"frames": 30} is answered as {"ok": true, "frames": 30}. A
        // result that is not an object adds nothing.
        if (members.is_object())
            for (auto it = members.begin(); it != members.end(); ++it) answer[it.key()] = std::move(it.value());
        return answer;
    } catch (const NullReference&) {
        return failure("NullReferenceException: Object reference not set to an instance of an object");
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

void CommandProcessor::finish() {
    if (finished_) return;
    // Set before the host quits, so a call to finish() from within quit() returns at once.
    finished_ = true;
    host_.quit();
}

void CommandProcessor::runFrames(int64_t n, double dt) {
    for (int64_t i = 0; i < n; ++i) {
        // Done ahead of every single frame, not once for the whole run, since a frame may start
        // new work.
        host_.world().awaitOutstandingWork(dt);
        host_.frame(dt);
    }
}

namespace detail {

namespace {
const Json* member(const Json& c, const char* name) {
    auto it = c.find(name);
    return it == c.end() ? nullptr : &*it;
}
}  // namespace

std::string stringArg(const Json& c, const char* name) {
    // A null counts as missing, but an empty string passes; a handler that needs text checks for
    // it, as prefs does.
    auto v = optionalStringArg(c, name);
    if (!v) throw CommandError(std::string("missing \"") + name + "\"");
    return *v;
}

std::optional<std::string> optionalStringArg(const Json& c, const char* name) {
    const Json* v = member(c, name);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw CommandError(std::string("\"") + name + "\" must be a string");
    return v->get<std::string>();
}

double numberArg(const Json& c, const char* name) {
    const Json* v = member(c, name);
    if (!v || v->is_null()) throw CommandError(std::string("missing \"") + name + "\"");
    if (!v->is_number()) throw CommandError(std::string("\"") + name + "\" must be a number");
    double d = v->get<double>();
    // A NaN would slip through range checks such as fps <= 0 || fps > 1000, as both comparisons
    // are false for it.
    if (!std::isfinite(d)) throw CommandError(std::string("\"") + name + "\" must be finite");
    return d;
}

double numberArg(const Json& c, const char* name, double fallback) {
    const Json* v = member(c, name);
    // The fallback covers only a missing or null member; a wrong kind, such as "30" in quotes, is
    // still an error.
    return (!v || v->is_null()) ? fallback : numberArg(c, name);
}

bool boolArg(const Json& c, const char* name, bool fallback) {
    const Json* v = member(c, name);
    if (!v || v->is_null()) return fallback;
    if (!v->is_boolean()) throw CommandError(std::string("\"") + name + "\" must be true or false");
    return v->get<bool>();
}

Object& objectAt(World& w, const std::string& path) {
    // An empty path is an error here and is not passed to the world's lookup.
    Object* o = path.empty() ? nullptr : w.find(path);
    if (!o) throw CommandError("no object at \"" + path + "\"");
    return *o;
}

Component& componentOf(Object& o, const std::string& type) {
    Component* c = o.GetComponent(type);
    if (!c) throw CommandError(o.path() + " has no " + type);
    return *c;
}

}  // namespace detail

}  // namespace eng::automation
