#pragma once
#include <string>

#include "engine/describe.hpp"
#include "engine/object.hpp"

namespace eng {

// A call bound in a scene file: a described method of a component on a target object, with
// an optional argument. Buttons and animation events use it; the loader checks that the
// component and the method exist.
struct MethodCall {
    Ref<Object> target;
    std::string component;
    std::string method;
    Json argument;  // null: the method takes no argument

    // Logs an error and answers false when the target, component or method is missing.
    bool invoke() const;
};

// Finds the component by type name and calls a described method on it.
// Throws FieldError when the component or method is missing or the arguments do not fit.
Json callMethod(Component& c, std::string_view method, const Json& args, const JsonContext& ctx);
Json callMethod(Object& o, std::string_view component, std::string_view method, const Json& args, const JsonContext& ctx);

// Once the file's objects exist, points the call at its target and checks that the
// component and a method of that many arguments are there.
enum class CallArity { None, One, NoneOrOne };
void bindCallTarget(const Json& j, MethodCall& v, const JsonContext& c, CallArity arity);

template <>
struct Codec<MethodCall> {
    static constexpr const char* kind = "call";
    static constexpr bool stored = false;
    static Json toJson(const MethodCall& v, const JsonContext& c) {
        Json o = Json::object();
        o["target"] = Codec<Ref<Object>>::toJson(v.target, c);
        o["component"] = v.component;
        o["method"] = v.method;
        if (!v.argument.is_null()) o["argument"] = v.argument;
        return o;
    }
    static void fromJson(const Json& j, MethodCall& v, const JsonContext& c);
    static void copy(const MethodCall& s, MethodCall& d, const CloneContext& cc) {
        Codec<Ref<Object>>::copy(s.target, d.target, cc);
        d.component = s.component;
        d.method = s.method;
        d.argument = s.argument;
    }
};

}  // namespace eng
