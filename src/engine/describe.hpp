/*
 * Turns a type's static describe() into a table of fields and methods that can be read, written,
 * copied and called without knowing the type. typeInfo<T>() builds the table once by running
 * T::describe on a Describe<T>; a field pairs an accessor with the TypeOps of its value type,
 * which opsFor makes from the matching Codec. Codecs for lists, maps and records call those of
 * their elements and hand one JsonContext down, which chooses the stored or the live form. Errors
 * come back up as FieldError and gain a step of the field path at each level.
 */
#pragma once
// One declaration of a type's fields and methods serves scene binding, cloning, the stored
// JSON form of records, the automation interface and inspection.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/json_text.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"

namespace eng {

using Json = nlohmann::ordered_json;
// Declared only: component.hpp includes this header, so code that needs the full types sits in
// describe.cpp.
class Object;
class Component;

// A value could not be read; `where` names the field chain ("offers[2].price").
class FieldError : public std::runtime_error {
public:
    // The base class is initialised first, so the message is put together before where and what
    // are moved away.
    FieldError(std::string where, std::string what)
        : std::runtime_error(where.empty() ? what : where + ": " + what), where_(std::move(where)), what_(std::move(what)) {}
    const std::string& where() const { return where_; }
    const std::string& problem() const { return what_; }
    // Adds one outer step and leaves the problem text alone. For "price", within("[2]") gives
    // "[2].price" and then within("offers") gives "offers[2].price": an index is joined without a
    // dot.
    FieldError within(const std::string& outer) const {
        std::string w = where_.empty() ? outer : (where_[0] == '[' ? outer + where_ : outer + "." + where_);
        return FieldError(w, what_);
    }

private:
    std::string where_, what_;
};

enum class JsonMode {
    Record,  // the stored form: references as {"instanceID": n}, ignored when read
    Live,    // scenes, automation, dump: references as object paths
};

// Passed unchanged through nested codecs, so a whole value is read or written in one form. The
// defaults are the stored form with unknown members skipped.
struct JsonContext {
    JsonMode mode = JsonMode::Record;
    bool strict = false;  // unknown members are errors (scene files), not skipped (records)
    // Live mode: an object to its path, and a path back to an object. readRef may defer the
    // assignment until every object of a file exists.
    std::function<Json(const Object*)> writeRef;
    std::function<void(const Json&, std::function<void(Object*)>)> readRef;
};

// Where a copied reference should point: inside a cloned subtree, at the copy.
struct CloneContext {
    const std::unordered_map<const Lived*, Lived*>* remap = nullptr;
    // A target that is not in the table lies outside the cloned subtree, so the copy goes on
    // pointing at the original. Without a table nothing is redirected.
    Lived* map(Lived* p) const {
        if (!p || !remap) return p;
        auto it = remap->find(p);
        return it == remap->end() ? p : it->second;
    }
};

// One table per value type, with the type erased. The void pointers must point at exactly that
// type, because the functions cast them back without a check.
struct TypeOps {
    const char* kind;
    bool stored;  // a member of the stored record form (maps and nested lists are not)
    Json (*toJson)(const void*, const JsonContext&);
    void (*fromJson)(const Json&, void*, const JsonContext&);
    void (*copy)(const void*, void*, const CloneContext&);
};

struct FieldInfo {
    std::string name;
    const TypeOps* ops;
    // Takes the address of the described object, not of a base of it, and returns the address of
    // the field inside.
    std::function<void*(void*)> access;
    // Field declarations start this from ops->stored; notStored() can then clear it for a single
    // field.
    bool stored = true;
};

struct MethodInfo {
    std::string name;
    size_t arity;
    // Takes the object, the arguments as a JSON list and the context, and returns the result as
    // JSON. Argument errors are thrown as FieldError.
    std::function<Json(void*, const Json&, const JsonContext&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Components only: make a fresh one, and find the described type inside a component.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;

    // Searches in order of declaration, so of two fields with one name the first wins. Fields
    // described before a call of inherit() therefore hide base fields of the same name. Null when
    // there is none.
    const FieldInfo* findField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // Overloads are told apart by the number of arguments alone; of two with the same number, the
    // first described is found.
    const MethodInfo* findMethod(std::string_view n, size_t arity) const {
        for (auto& m : methods)
            if (m.name == n && m.arity == arity) return &m;
        return nullptr;
    }
    // Ignores the arity, so a caller can tell an unknown name from a wrong number of arguments.
    bool hasMethod(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return true;
        return false;
    }
};

// Declared ahead of its definition at the end, because the record codec needs it while it needs
// Describe.
template <class T>
const TypeInfo& typeInfo();

// ---- codecs: how each kind of value reads, writes and copies ----

template <class T, class = void>
struct Codec;
template <class T>
class Describe;

// Holds for types with a static describe that accepts a Describe<T>&; the record codec is chosen
// by it.
template <class T>
concept Described = requires(Describe<T>& d) { T::describe(d); };

// Lists and maps count as containers and records do not, so a list of records stays in the stored
// form while a list of lists is kept out.
template <class T>
struct IsContainer : std::false_type {};
template <class T>
struct IsContainer<std::vector<T>> : std::true_type {};
template <class K, class V>
struct IsContainer<std::map<K, V>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// Declared here because the list and map codecs copy their elements through it before it is
// defined.
template <class T>
const TypeOps& opsFor();

inline std::string jsonKind(const Json& j) { return j.type_name(); }

// Stored text that has to be one JSON object; none (and why, in error) when it is not.
inline std::optional<Json> parseObject(std::string_view text, std::string* error) {
    Json j;
    try {
        j = parseJsonText(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        if (error) *error = "expected an object, got " + jsonKind(j);
        return std::nullopt;
    }
    return j;
}
double shortestFloat(float v);
std::string nonFiniteText(double v);
// A float: a number or one of the non-finite texts, and in the stored form null too (what
// older saves wrote for a non-finite value). A finite number beyond a float's range is
// refused when `asFloat`.
double readFloat(const Json& j, bool asFloat, bool nullIsNaN);

template <>
struct Codec<bool> {
    static constexpr const char* kind = "bool";
    static constexpr bool stored = true;
    static Json toJson(const bool& v, const JsonContext&) { return v; }
    // Integers are taken as flags, 0 as false and others as true. A fraction such as 1.0 or a text
    // is refused.
    static void fromJson(const Json& j, bool& v, const JsonContext&) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<int64_t>() != 0;
        else throw FieldError("", "expected a bool, got " + jsonKind(j));
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = sizeof(T) > 4 ? "int64" : "int32";
    static constexpr bool stored = true;
    static Json toJson(const T& v, const JsonContext&) { return v; }
    static void fromJson(const Json& j, T& v, const JsonContext&) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            // An unsigned number is compared as uint64_t, since a large one read as int64_t could
            // turn negative and pass. For an int32 field 3000000000 is above 2147483647 and is
            // refused.
            if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())
                                       : (j.get<int64_t>() < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                                          j.get<int64_t>() > static_cast<int64_t>(std::numeric_limits<T>::max())))
                throw FieldError("", "number out of range");
            v = j.get<T>();
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            // The range first: converting a double beyond it has no defined result.
            const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
            // The limit is a power of two, which a double holds exactly, while the largest int64
            // value would be rounded. For int32 it is 2147483648, so -2147483648 passes and
            // 2147483648 does not. The negated test also refuses NaN, for which both comparisons
            // are false.
            if (!(d >= (std::is_signed_v<T> ? -limit : 0.0) && d < limit)) throw FieldError("", "number out of range");
            // Whole numbers written as fractions are accepted: 3.0 becomes 3, while 3.5 is refused
            // rather than rounded.
            if (d != std::trunc(d)) throw FieldError("", "expected a whole number");
            v = static_cast<T>(d);
        } else {
            throw FieldError("", "expected a number, got " + jsonKind(j));
        }
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kind = sizeof(T) > 4 ? "double" : "float";
    static constexpr bool stored = true;
    // A float is written with the fewest digits that read back as the same float (0.1, not
    // 0.10000000149011612).
    // JSON has no NaN or infinity: they are written as the texts "NaN", "Infinity" and
    // "-Infinity", so every written record reads back.
    static Json toJson(const T& v, const JsonContext&) {
        if (!std::isfinite(v)) return nonFiniteText(v);
        if constexpr (std::is_same_v<T, float>) return shortestFloat(v);
        else return v;
    }
    static void fromJson(const Json& j, T& v, const JsonContext& c) {
        // The range check applies to 4-byte floats, and null is read as NaN in the stored form
        // only. readFloat throws before the assignment, so a refused value leaves v as it was.
        v = static_cast<T>(readFloat(j, sizeof(T) == 4, c.mode == JsonMode::Record));
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* kind = "enum";
    static constexpr bool stored = true;
    using U = std::underlying_type_t<T>;
    static Json toJson(const T& v, const JsonContext&) { return static_cast<int64_t>(v); }
    // Goes through the codec of the underlying type, so its range rules apply. The number is not
    // compared with the enum's named values.
    static void fromJson(const Json& j, T& v, const JsonContext& c) {
        U u{};
        Codec<U>::fromJson(j, u, c);
        v = static_cast<T>(u);
    }
};

template <>
struct Codec<std::string> {
    static constexpr const char* kind = "string";
    static constexpr bool stored = true;
    static Json toJson(const std::string& v, const JsonContext&) { return v; }
    static void fromJson(const Json& j, std::string& v, const JsonContext&) {
        // Null empties the text, but a number or bool is refused, not converted.
        if (j.is_string()) v = j.get<std::string>();
        else if (j.is_null()) v.clear();
        else throw FieldError("", "expected a string, got " + jsonKind(j));
    }
};

// Asset references are written like scene references in the stored form.
int pictureInstanceId(const std::string& name);

template <>
struct Codec<Picture> {
    static constexpr const char* kind = "picture";
    static constexpr bool stored = true;
    static Json toJson(const Picture& v, const JsonContext& c) {
        // The stored form has a number in place of the name, with 0 for no picture.
        if (c.mode == JsonMode::Record) return Json{{"instanceID", v ? pictureInstanceId(v.name) : 0}};
        return v ? Json(v.name) : Json(nullptr);
    }
    static void fromJson(const Json& j, Picture& v, const JsonContext& c) {
        // Leaves the picture untouched: the ids are handed out in order of first use, so a stored
        // one does not lead back to a name.
        if (c.mode == JsonMode::Record) return;
        if (j.is_null()) v = Picture();
        else if (j.is_string()) v = Picture(j.get<std::string>());
        else throw FieldError("", "expected a picture name, got " + jsonKind(j));
    }
};

int objectInstanceId(const Object* o);
Object* ownerObject(Lived* target);

template <class T>
struct Codec<Ref<T>> {
    static constexpr const char* kind = "reference";
    static constexpr bool stored = true;
    // Gives the object that stands for the reference in JSON. A component is represented by the
    // object it sits on, so its own type does not appear in the output.
    static const Object* targetObject(const Ref<T>& r) {
        if constexpr (std::is_same_v<T, Object>) return r.get();
        else return r ? ownerObject(r.get()) : nullptr;
    }
    static Json toJson(const Ref<T>& v, const JsonContext& c) {
        const Object* o = targetObject(v);
        if (c.mode == JsonMode::Record) return Json{{"instanceID", objectInstanceId(o)}};
        if (!o) return nullptr;
        // Without a writeRef callback the live form falls back to the plain instance id.
        return c.writeRef ? c.writeRef(o) : Json(objectInstanceId(o));
    }
    static void fromJson(const Json& j, Ref<T>& v, const JsonContext& c);
    // The table works on Lived pointers, so the target goes through that base and is cast back
    // with a check. A null reference stays null, and a mapped target that is not a T becomes null.
    static void copy(const Ref<T>& src, Ref<T>& dst, const CloneContext& cc) {
        Lived* mapped = cc.map(static_cast<Lived*>(src.get()));
        dst = Ref<T>(dynamic_cast<T*>(mapped));
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static constexpr const char* kind = "list";
    // A list of lists or of maps is not part of the stored form.
    static constexpr bool stored = Codec<T>::stored && !IsContainer<T>::value;
    static Json toJson(const std::vector<T>& v, const JsonContext& c) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(Codec<T>::toJson(e, c));
        return a;
    }
    static void fromJson(const Json& j, std::vector<T>& v, const JsonContext& c) {
        // Null is read as an empty list, not as an error.
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) throw FieldError("", "expected a list, got " + jsonKind(j));
        // Elements are read into a new list that replaces v after the last one succeeds, so a
        // failed read leaves v as it was. The elements start from their defaults: a record member
        // missing from the JSON does not keep the value of the old element at that index.
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<T>::fromJson(j[i], out[i], c);
            } catch (const FieldError& e) {
                throw e.within("[" + std::to_string(i) + "]");
            }
        }
        v = std::move(out);
    }
    // Elements are copied through their ops and not by assigning the whole list, so references
    // inside them are redirected to the clone.
    static void copy(const std::vector<T>& src, std::vector<T>& dst, const CloneContext& cc) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) opsFor<T>().copy(&src[i], &dst[i], cc);
    }
};

// A list of flags: std::vector<bool> hands out proxies, not bool references, so it gets its
// own codec.
template <>
struct Codec<std::vector<bool>> {
    // This codec has no copy function, so opsFor falls back to plain assignment, which is enough
    // for flags that hold no references.
    static constexpr const char* kind = "list";
    static constexpr bool stored = true;
    static Json toJson(const std::vector<bool>& v, const JsonContext&) {
        Json a = Json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
    static void fromJson(const Json& j, std::vector<bool>& v, const JsonContext& c) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) throw FieldError("", "expected a list, got " + jsonKind(j));
        // As in the general list, v is replaced after the last flag has been read.
        std::vector<bool> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            bool b = false;
            try {
                Codec<bool>::fromJson(j[i], b, c);
            } catch (const FieldError& e) {
                throw e.within("[" + std::to_string(i) + "]");
            }
            out[i] = b;
        }
        v = std::move(out);
    }
};

template <class K, class V>
struct Codec<std::map<K, V>> {
    static constexpr const char* kind = "map";
    static constexpr bool stored = false;
    // JSON member names are text, so a number or enum key is written in decimal: 7 becomes "7".
    // Reading turns it back with stoll.
    static std::string keyText(const K& k) {
        if constexpr (std::is_same_v<K, std::string>) return k;
        else return std::to_string(static_cast<int64_t>(k));
    }
    static Json toJson(const std::map<K, V>& m, const JsonContext& c) {
        Json o = Json::object();
        // A std::map iterates in key order, so the members come out sorted by key and not by
        // insertion.
        for (auto& [k, v] : m) o[keyText(k)] = Codec<V>::toJson(v, c);
        return o;
    }
    static void fromJson(const Json& j, std::map<K, V>& m, const JsonContext& c) {
        if (j.is_null()) {
            m.clear();
            return;
        }
        if (!j.is_object()) throw FieldError("", "expected an object, got " + jsonKind(j));
        // Collected apart and moved in at the end: a bad key or value leaves m unchanged, and a
        // success drops the old entries that the JSON does not name.
        std::map<K, V> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            K key{};
            if constexpr (std::is_same_v<K, std::string>) {
                key = it.key();
            } else {
                try {
                    // stoll throws when the name does not begin with a number or the number is too
                    // large; both are reported as an error at that key.
                    key = static_cast<K>(std::stoll(it.key()));
                } catch (...) {
                    throw FieldError(it.key(), "a key must be a number");
                }
            }
            try {
                Codec<V>::fromJson(it.value(), out[key], c);
            } catch (const FieldError& e) {
                throw e.within(it.key());
            }
        }
        m = std::move(out);
    }
    // Keys are taken over as they are. Values go through their ops, so references held in the
    // values are redirected, but nothing in a key is.
    static void copy(const std::map<K, V>& src, std::map<K, V>& dst, const CloneContext& cc) {
        dst.clear();
        for (auto& [k, v] : src) opsFor<V>().copy(&v, &dst[k], cc);
    }
};

// Records: any type with a static describe(Describe<T>&); members in declaration order.
Json recordToJson(const TypeInfo& t, const void* self, const JsonContext& c);
void recordFromJson(const TypeInfo& t, const Json& j, void* self, const JsonContext& c);
void recordCopy(const TypeInfo& t, const void* src, void* dst, const CloneContext& cc);

// Components are described as well but get no codec here: they are reached through a Ref, which is
// written as a reference and not as their contents.
template <class T>
struct Codec<T, std::enable_if_t<Described<T> && !std::is_base_of_v<Component, T>>> {
    static constexpr const char* kind = "record";
    static constexpr bool stored = true;
    static Json toJson(const T& v, const JsonContext& c) { return recordToJson(typeInfo<T>(), &v, c); }
    static void fromJson(const Json& j, T& v, const JsonContext& c) {
        // Unlike a list or a text, a record does not accept null.
        if (!j.is_object()) throw FieldError("", "expected an object, got " + jsonKind(j));
        // Written in place, unlike lists and maps: members missing from the JSON keep their
        // values, and a failure half way leaves the earlier ones changed. A caller that needs all
        // or nothing has to keep the old value, as the set command does.
        recordFromJson(typeInfo<T>(), j, &v, c);
    }
    // Copies the described fields and nothing else; a member left out of describe() keeps the
    // value that dst already has.
    static void copy(const T& src, T& dst, const CloneContext& cc) { recordCopy(typeInfo<T>(), &src, &dst, cc); }
};

// True when the codec has its own copy function, which those for references, lists, maps and
// records need to redirect the references inside.
template <class T, class = void>
struct HasCopy : std::false_type {};
template <class T>
struct HasCopy<T, std::void_t<decltype(&Codec<T>::copy)>> : std::true_type {};

template <class T>
const TypeOps& opsFor() {
    // One static table per type, so its address stays valid and a FieldInfo can keep a plain
    // pointer to it.
    static const TypeOps ops{
        Codec<T>::kind,
        Codec<T>::stored,
        [](const void* p, const JsonContext& c) -> Json { return Codec<T>::toJson(*static_cast<const T*>(p), c); },
        [](const Json& j, void* p, const JsonContext& c) { Codec<T>::fromJson(j, *static_cast<T*>(p), c); },
        [](const void* s, void* d, const CloneContext& cc) {
            // The choice is made at compile time, so a type whose codec has a copy function does
            // not need to be assignable here.
            if constexpr (HasCopy<T>::value) Codec<T>::copy(*static_cast<const T*>(s), *static_cast<T*>(d), cc);
            else *static_cast<T*>(d) = *static_cast<const T*>(s);
        },
    };
    return ops;
}

// Small math records, written as the engine writes them.
#define ENG_FLOAT_RECORD_CODEC(Type, ...)                                                            \
    template <>                                                                                      \
    struct Codec<Type> {                                                                             \
        static constexpr const char* kind = #Type;                                                   \
        static constexpr bool stored = true;                                                         \
        static Json toJson(const Type& v, const JsonContext&) {                                      \
            Json o = Json::object();                                                                 \
            const float* f = reinterpret_cast<const float*>(&v);                                     \
            const char* names[] = {__VA_ARGS__};                                                     \
            for (size_t i = 0; i < std::size(names); ++i) o[names[i]] = f[i];                        \
            return o;                                                                                \
        }                                                                                            \
        static void fromJson(const Json& j, Type& v, const JsonContext& c) {                         \
            if (!j.is_object()) throw FieldError("", "expected an object, got " + jsonKind(j));      \
            float* f = reinterpret_cast<float*>(&v);                                                 \
            const char* names[] = {__VA_ARGS__};                                                     \
            for (size_t i = 0; i < std::size(names); ++i)                                            \
                if (auto it = j.find(names[i]); it != j.end()) {                                     \
                    try {                                                                            \
                        f[i] = static_cast<float>(readFloat(*it, true, c.mode == JsonMode::Record)); \
                    } catch (const FieldError& e) {                                                  \
                        throw e.within(names[i]);                                                    \
                    }                                                                                \
                }                                                                                    \
        }                                                                                            \
    };
// The codec treats the record as an array of floats, so the names must follow the order of the
// members, one for each, and the type must hold nothing but floats. Reading looks up these names:
// missing ones keep their value and others are ignored, even in a strict context.
ENG_FLOAT_RECORD_CODEC(Vec2, "x", "y")
ENG_FLOAT_RECORD_CODEC(Vec3, "x", "y", "z")
ENG_FLOAT_RECORD_CODEC(Color, "r", "g", "b", "a")
ENG_FLOAT_RECORD_CODEC(Rect, "x", "y", "width", "height")
#undef ENG_FLOAT_RECORD_CODEC

template <>
struct Codec<UIRect> {
    static constexpr const char* kind = "UIRect";
    static constexpr bool stored = true;
    static Json toJson(const UIRect& v, const JsonContext& c) {
        return Json{{"anchorMin", Codec<Vec2>::toJson(v.anchorMin, c)},
                    {"anchorMax", Codec<Vec2>::toJson(v.anchorMax, c)},
                    {"pivot", Codec<Vec2>::toJson(v.pivot, c)},
                    {"size", Codec<Vec2>::toJson(v.size, c)}};
    }
    static void fromJson(const Json& j, UIRect& v, const JsonContext& c) {
        if (!j.is_object()) throw FieldError("", "expected an object, got " + jsonKind(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Finds the part that the member names. Parts that do not appear keep their values,
            // and so does a missing coordinate: {"pivot": {"x": 0.5}} changes the x of the pivot
            // alone.
            Vec2* dst = it.key() == "anchorMin"   ? &v.anchorMin
                        : it.key() == "anchorMax" ? &v.anchorMax
                        : it.key() == "pivot"     ? &v.pivot
                        : it.key() == "size"      ? &v.size
                                                  : nullptr;
            // An unknown name is refused whether or not the context is strict, unlike in a
            // described record.
            if (!dst) throw FieldError(it.key(), "unknown field");
            try {
                Codec<Vec2>::fromJson(it.value(), *dst, c);
            } catch (const FieldError& e) {
                throw e.within(it.key());
            }
        }
    }
};

// ---- the declaration itself ----

template <class T>
class Describe {
public:
    // Keeps a reference to info and fills it while describe() runs, so info must outlive this
    // object.
    explicit Describe(TypeInfo& info) : info_(info) {}

    // Refers to the entry just added to the field list. Adding another field can move the list's
    // storage, so options have to be set in the same statement and not kept for later.
    class FieldOptions {
    public:
        explicit FieldOptions(FieldInfo& f) : f_(f) {}
        // Kept out of the stored record form (the scene still binds it).
        FieldOptions& notStored() {
            f_.stored = false;
            return *this;
        }

    private:
        FieldInfo& f_;
    };

    // C may be a base of T, so an inherited member can be described directly without calling
    // inherit().
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    FieldOptions field(std::string name, F C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.ops = &opsFor<F>();
        f.stored = f.ops->stored;
        // The cast is right only if self was a T* before it became void*. For components,
        // described() supplies that pointer.
        f.access = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        info_.fields.push_back(std::move(f));
        return FieldOptions(info_.fields.back());
    }

    // Accepts pointers to non-const member functions, also those of a base. For an overloaded
    // function the caller has to select one, since its name alone does not fix the types.
    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    void method(std::string name, R (C::*fn)(A...)) {
        addMethod<R, A...>(std::move(name), [fn](void* self, auto&&... a) -> R {
            return (static_cast<T*>(self)->*fn)(std::forward<decltype(a)>(a)...);
        });
    }

    // Everything a base type described, reached through this type.
    template <class Base>
        requires std::is_base_of_v<Base, T>
    void inherit() {
        // Collects the base's description in a scratch table, whose accessors expect a Base*.
        // Their copies are wrapped to take a T* before they join this type's table.
        TypeInfo base;
        Describe<Base> d(base);
        Base::describe(d);
        for (auto& f : base.fields) {
            // Copying the entry keeps its ops and its stored flag, so a field the base marked as
            // not stored stays that way.
            FieldInfo g = f;
            // The pointer goes back to T* first and then to Base*, because the base part can lie
            // at another address inside T. Casting the void* straight to Base* would miss that
            // shift.
            g.access = [acc = f.access](void* self) { return acc(static_cast<Base*>(static_cast<T*>(self))); };
            info_.fields.push_back(std::move(g));
        }
        for (auto& m : base.methods) {
            MethodInfo g = m;
            g.invoke = [inv = m.invoke](void* self, const Json& a, const JsonContext& c) {
                return inv(static_cast<Base*>(static_cast<T*>(self)), a, c);
            };
            info_.methods.push_back(std::move(g));
        }
    }

private:
    template <class R, class... A, class Fn>
    void addMethod(std::string name, Fn call) {
        MethodInfo m;
        m.name = std::move(name);
        m.arity = sizeof...(A);
        // The count is checked here too, so a direct call is covered as well. It must match
        // exactly: default arguments of the C++ function are not filled in.
        m.invoke = [call](void* self, const Json& args, const JsonContext& c) -> Json {
            if (!args.is_array() || args.size() != sizeof...(A))
                throw FieldError("", "expected " + std::to_string(sizeof...(A)) + " argument(s)");
            return invokeWith<R, A...>(call, self, args, c, std::index_sequence_for<A...>{});
        };
        info_.methods.push_back(std::move(m));
    }

    template <class R, class... A, class Fn, size_t... I>
    static Json invokeWith(Fn& call, void* self, const Json& args, const JsonContext& c, std::index_sequence<I...>) {
        // Parameters are held as plain values, so a const std::string& is read into a std::string
        // that lives until the call is done. The line below reads them from left to right and
        // stops at the first bad one, before the method has run.
        std::tuple<std::decay_t<A>...> values;
        (readArg<I>(args, std::get<I>(values), c), ...);
        // A method without a result answers null; otherwise the return type needs a codec, and
        // references are returned as the value they refer to.
        if constexpr (std::is_void_v<R>) {
            call(self, std::get<I>(values)...);
            return nullptr;
        } else {
            return Codec<std::decay_t<R>>::toJson(call(self, std::get<I>(values)...), c);
        }
    }

    template <size_t I, class V>
    static void readArg(const Json& args, V& v, const JsonContext& c) {
        try {
            Codec<V>::fromJson(args[I], v, c);
        } catch (const FieldError& e) {
            // Arguments are counted from 0, so a bad price in the second one is reported at
            // "argument 1.price".
            throw e.within("argument " + std::to_string(I));
        }
    }

    TypeInfo& info_;
};

std::string demangle(const char* name);

template <class T>
const TypeInfo& typeInfo() {
    // Built on the first call and shared afterwards; the language makes this initialisation run
    // once even with several threads. References to it stay good until the program ends.
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = demangle(typeid(T).name());
        // Keeps what follows the last "::", so eng::Sample becomes "Sample". Types of the same
        // name in different namespaces therefore get the same name here, which matters where types
        // are registered by it.
        if (auto p = t.name.rfind("::"); p != std::string::npos) t.name = t.name.substr(p + 2);
        Describe<T> d(t);
        T::describe(d);
        return t;
    }();
    return info;
}

// The stored form of a record: to JSON text and back (reading overwrites the given record,
// keeping its values for members the text does not have).
template <class T>
Json toRecordJson(const T& v) {
    // A default context means the record form, with references written as ids.
    return Codec<T>::toJson(v, JsonContext{});
}
template <class T>
std::string toRecordText(const T& v) {
    // Gives compact text without line breaks. The JSON library throws if a string in it is not
    // valid UTF-8.
    return toRecordJson(v).dump();
}
template <class T>
void fromRecordJson(const Json& j, T& v) {
    // The default context is not strict, so unknown members are skipped, which lets a record be
    // read after one of its fields was removed.
    Codec<T>::fromJson(j, v, JsonContext{});
}
// Malformed text or a member of the wrong kind answers false and leaves `v` unspecified.
template <class T>
bool fromRecordText(std::string_view text, T& v, std::string* error = nullptr) {
    // Catches errors of the parser and of the codecs alike. Reading goes straight into v, so a
    // caller that needs the old values after a failure should read into a copy.
    try {
        fromRecordJson(parseJsonText(text), v);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace eng
