#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace eng {

// Anything a Ref can point at. The life token outlives the thing itself, so a Ref can tell
// that its target is gone without touching freed memory.
class Lived {
public:
    struct Life {
        bool alive = true;
    };
    Lived() : life_(std::make_shared<Life>()) {}
    Lived(const Lived&) = delete;
    Lived& operator=(const Lived&) = delete;
    virtual ~Lived() { life_->alive = false; }

    bool alive() const { return life_->alive; }
    const std::shared_ptr<Life>& lifeToken() const { return life_; }

protected:
    void markDead() { life_->alive = false; }

private:
    std::shared_ptr<Life> life_;
};

class NullReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A weak reference to an object or component; reads as null once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) throw NullReference("null reference");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const Lived::Life> life_;
};

}  // namespace eng
