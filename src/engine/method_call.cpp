/*
 * Calls a described component method by name, with JSON arguments, and loads such calls from scene
 * data. callMethod picks the overload by argument count and throws FieldError when nothing fits.
 * MethodCall::invoke goes through it but turns exceptions into log lines and a bool. Reading
 * happens in two steps: fromJson checks the shape and copies the names, then bindCallTarget hands
 * readRef a callback that fills in the target and checks the component and method on it.
 */
#include "engine/method_call.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace eng {

Json callMethod(Component& c, std::string_view method, const Json& args, const JsonContext& ctx) {
    // Arguments that are not an array count as none, so null and {} both look for the overload
    // with arity 0.
    size_t arity = args.is_array() ? args.size() : 0;
    const MethodInfo* m = c.type().findMethod(method, arity);
    if (!m) {
        // Tells a wrong argument count from a wrong name, so the error points at the actual
        // mistake.
        if (c.type().hasMethod(method))
            throw FieldError(std::string(method), "takes a different number of arguments than " + std::to_string(arity));
        throw FieldError(std::string(method), "unknown method of " + c.typeName());
    }
    return m->invoke(c.described(), args.is_array() ? args : Json::array(), ctx);
}

Json callMethod(Object& o, std::string_view component, std::string_view method, const Json& args, const JsonContext& ctx) {
    Component* c = o.GetComponent(component);
    if (!c) throw FieldError(std::string(component), "no component " + std::string(component) + " on " + o.path());
    return callMethod(*c, method, args, ctx);
}

bool MethodCall::invoke() const {
    Object* o = target.get();
    if (!o) {
        Log::error("call of " + component + "." + method + ": the target is gone");
        return false;
    }
    try {
        // The single stored argument becomes a one-element array, so 5 is passed as [5] and
        // selects arity 1, while null gives [] and arity 0.
        Json args = argument.is_null() ? Json::array() : Json::array({argument});
        JsonContext live;
        live.mode = JsonMode::Live;
        callMethod(*o, component, method, args, live);
        return true;
    } catch (const NullReference&) {
        Log::error("NullReferenceException: Object reference not set to an instance of an object (" + component + "." + method + ")");
    } catch (const std::exception& e) {
        Log::error("call of " + component + "." + method + " on " + o->path() + ": " + e.what());
    }
    return false;
}

void Codec<MethodCall>::fromJson(const Json& j, MethodCall& v, const JsonContext& c) {
    if (!j.is_object()) throw FieldError("", "expected {\"target\", \"component\", \"method\"}, got " + jsonKind(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "argument")
            throw FieldError(it.key(), "unknown member of a call");
    if (!j.contains("component") || !j["component"].is_string()) throw FieldError("component", "missing");
    if (!j.contains("method") || !j["method"].is_string()) throw FieldError("method", "missing");
    v.component = j["component"].get<std::string>();
    v.method = j["method"].get<std::string>();
    v.argument = j.value("argument", Json());
    // Arrays and objects are refused; null passes because it stands for no argument.
    if (!v.argument.is_null() && !v.argument.is_string() && !v.argument.is_number() && !v.argument.is_boolean())
        throw FieldError("argument", "must be a string, a number or a bool");
    bindCallTarget(j, v, c, v.argument.is_null() ? CallArity::None : CallArity::One);
}

void bindCallTarget(const Json& j, MethodCall& v, const JsonContext& c, CallArity arity) {
    if (c.mode == JsonMode::Record || !c.readRef) return;
    // The callback keeps the address of v, not a copy, so v must stay where it is until readRef
    // has run it.
    MethodCall* slot = &v;
    c.readRef(j.value("target", Json()), [slot, arity](Object* o) {
        slot->target = Ref<Object>(o);
        if (!o) throw FieldError("target", "missing");
        Component* comp = o->GetComponent(slot->component);
        if (!comp) throw FieldError("component", "\"" + o->name + "\" has no " + slot->component);
        // NoneOrOne accepts either form; the other two demand exactly the arity that invoke() will
        // later look up.
        bool found = arity == CallArity::NoneOrOne
                         ? comp->type().findMethod(slot->method, 1) || comp->type().findMethod(slot->method, 0)
                         : comp->type().findMethod(slot->method, arity == CallArity::One ? 1 : 0) != nullptr;
        if (!found)
            throw FieldError("method", "unknown method " + slot->component + "." + slot->method +
                                           (arity == CallArity::One    ? " taking one argument"
                                            : arity == CallArity::None ? " taking no argument"
                                                                       : ""));
    });
}

}  // namespace eng
