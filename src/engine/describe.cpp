/*
 * Holds the parts of the codecs that need no template: reading and writing floats, instance ids,
 * and walking the fields of a record. The record functions go through a TypeInfo's accessors and
 * ops, so a nested record comes back here through its own codec.
 */
#include "engine/describe.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

#include "engine/object.hpp"

namespace eng {

std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = (status == 0 && out) ? out : name;
    // The demangler's result comes from malloc and must be freed; free also accepts the null of a
    // failed call.
    std::free(out);
    return s;
}

double shortestFloat(float v) {
    if (!std::isfinite(v)) return v;
    char buf[64];
    // Finds the shortest digits that identify v among floats; read as a double, they print the
    // same way. The buffer leaves room for the zero that strtod needs.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    *r.ptr = 0;
    return std::strtod(buf, nullptr);
}

std::string nonFiniteText(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

double readFloat(const Json& j, bool asFloat, bool nullIsNaN) {
    if (j.is_number()) {
        const double d = j.get<double>();
        if (asFloat && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            throw FieldError("", "number out of range");
        return d;
    }
    if (j.is_null() && nullIsNaN) return std::numeric_limits<double>::quiet_NaN();
    if (j.is_string()) {
        const auto& t = j.get_ref<const std::string&>();
        if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (t == "Infinity") return std::numeric_limits<double>::infinity();
        if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    throw FieldError("", "expected a number, got " + jsonKind(j));
}

int pictureInstanceId(const std::string& name) {
    static std::mutex m;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard lock(m);
    // The size is taken before the insertion, so the first name gets 1000001 and the second
    // 1000002. Ids follow the order of first use and hold for this run.
    auto [it, added] = ids.try_emplace(name, static_cast<int>(ids.size()) + 1000001);
    return it->second;
}

int objectInstanceId(const Object* o) { return o ? o->instanceID() : 0; }

Object* ownerObject(Lived* target) {
    if (auto* o = dynamic_cast<Object*>(target)) return o;
    if (auto* c = dynamic_cast<Component*>(target)) return c->objectPtr();
    return nullptr;
}

Json recordToJson(const TypeInfo& t, const void* self, const JsonContext& c) {
    Json o = Json::object();
    for (auto& f : t.fields) {
        if (c.mode == JsonMode::Record && !f.stored) continue;
        o[f.name] = f.ops->toJson(f.access(const_cast<void*>(self)), c);
    }
    return o;
}

void recordFromJson(const TypeInfo& t, const Json& j, void* self, const JsonContext& c) {
    // Walks the members of the JSON, not the fields of the type, so a field without a member keeps
    // its value. Members read before a failing one stay written.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t.findField(it.key());
        if (!f) {
            if (c.strict) throw FieldError(it.key(), "unknown field of " + t.name);
            continue;
        }
        if (c.mode == JsonMode::Record && !f->stored) continue;
        try {
            f->ops->fromJson(it.value(), f->access(self), c);
        } catch (const FieldError& e) {
            throw e.within(it.key());
        }
    }
}

void recordCopy(const TypeInfo& t, const void* src, void* dst, const CloneContext& cc) {
    for (auto& f : t.fields) f.ops->copy(f.access(const_cast<void*>(src)), f.access(dst), cc);
}

}  // namespace eng
