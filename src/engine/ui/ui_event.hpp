#pragma once
// What a button, toggle or input field calls when it acts: the calls bound in the scene file
// and the listeners the game's code adds at run time.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.hpp"
#include "engine/method_call.hpp"

namespace eng {

template <class... A>
class UIEvent {
    static_assert(sizeof...(A) <= 1, "an event carries at most one value");

public:
    using Listener = std::function<void(A...)>;

    // Bound in the scene. A call without an argument whose method takes one gets the event's
    // value (a toggle's new state, an input field's text).
    std::vector<MethodCall> calls;

    int AddListener(Listener fn) {
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Scene calls first, then listeners in the order they were added. A listener added or
    // removed while the event runs takes effect from the next run.
    void Invoke(A... a) const {
        for (auto& c : calls) invokeCall(c, a...);
        auto now = listeners_;
        for (auto& e : now) e.fn(a...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    static void invokeCall(const MethodCall& c, A... a) {
        if constexpr (sizeof...(A) == 1) {
            if (c.argument.is_null()) {
                Object* o = c.target.get();
                if (!o) {
                    Log::error("call of " + c.component + "." + c.method + ": the target is gone");
                    return;
                }
                JsonContext ctx;
                ctx.mode = JsonMode::Live;
                Json args = Json::array();
                (args.push_back(Codec<std::decay_t<A>>::toJson(a, ctx)), ...);
                Component* comp = o->GetComponent(c.component);
                // A method of no argument is fine too: the value is then dropped.
                if (comp && !comp->type().findMethod(c.method, 1) && comp->type().findMethod(c.method, 0))
                    args = Json::array();
                try {
                    callMethod(*o, c.component, c.method, args, ctx);
                } catch (const NullReference&) {
                    Log::error("NullReferenceException: Object reference not set to an instance of an object (" +
                               c.component + "." + c.method + ")");
                } catch (const std::exception& e) {
                    Log::error("call of " + c.component + "." + c.method + " on " + o->path() + ": " + e.what());
                }
                return;
            }
        }
        c.invoke();
    }
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

// In a scene file an event is the list of its calls. Copies keep the calls, not the listeners
// (those belong to the code that added them).
template <class... A>
struct Codec<UIEvent<A...>> {
    static constexpr const char* kind = "event";
    static constexpr bool stored = false;
    static Json toJson(const UIEvent<A...>& v, const JsonContext& c) { return Codec<std::vector<MethodCall>>::toJson(v.calls, c); }
    static void fromJson(const Json& j, UIEvent<A...>& v, const JsonContext& c) {
        if (j.is_null()) {
            v.calls.clear();
            return;
        }
        if (!j.is_array()) throw FieldError("", "expected a list of calls, got " + jsonKind(j));
        std::vector<MethodCall> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                readCall(j[i], out[i], c);
            } catch (const FieldError& e) {
                throw e.within("[" + std::to_string(i) + "]");
            }
        }
        v.calls = std::move(out);
    }
    static void copy(const UIEvent<A...>& s, UIEvent<A...>& d, const CloneContext& cc) {
        Codec<std::vector<MethodCall>>::copy(s.calls, d.calls, cc);
    }

private:
    // As a plain call, except that a call without an argument may name a method taking the
    // event's value.
    static void readCall(const Json& j, MethodCall& v, const JsonContext& c) {
        if constexpr (sizeof...(A) == 0) {
            Codec<MethodCall>::fromJson(j, v, c);
        } else {
            if (j.is_object() && !j.contains("argument")) {
                JsonContext plain = c;
                plain.readRef = nullptr;  // read the members; the target is checked below
                Codec<MethodCall>::fromJson(j, v, plain);
                bindCallTarget(j, v, c, CallArity::NoneOrOne);
            } else {
                Codec<MethodCall>::fromJson(j, v, c);
            }
        }
    }
};

}  // namespace eng
