#pragma once
// Lists and maps of a house that the house record and the active houses panel hold at the
// same time: a change made through one of them is a change of the other.
#include <memory>
#include <utility>
#include <vector>

#include "engine/describe.hpp"

namespace game {

template <class T>
class SharedValue {
public:
    SharedValue() : p_(std::make_shared<T>()) {}
    explicit SharedValue(T v) : p_(std::make_shared<T>(std::move(v))) {}

    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    T& get() const { return *p_; }
    // The same object, not just equal contents.
    bool sameAs(const SharedValue& o) const { return p_ == o.p_; }

private:
    std::shared_ptr<T> p_;
};

}  // namespace game

namespace eng {

// Stored and shown as the value inside. A cloned object gets its own copy: two houses never
// share their offer lists.
template <class T>
struct Codec<game::SharedValue<T>> {
    static constexpr const char* kind = Codec<T>::kind;
    static constexpr bool stored = Codec<T>::stored;
    static Json toJson(const game::SharedValue<T>& v, const JsonContext& c) { return Codec<T>::toJson(*v, c); }
    static void fromJson(const Json& j, game::SharedValue<T>& v, const JsonContext& c) {
        Codec<T>::fromJson(j, *v, c);
    }
    static void copy(const game::SharedValue<T>& src, game::SharedValue<T>& dst, const CloneContext& cc) {
        game::SharedValue<T> fresh;
        opsFor<T>().copy(&*src, &*fresh, cc);
        dst = fresh;
    }
};

// A list of flags: std::vector<bool> hands out proxies, not bool references, so it gets its
// own codec.
template <>
struct Codec<std::vector<bool>> {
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

}  // namespace eng
