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

}  // namespace eng
