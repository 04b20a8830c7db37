#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace eng {

class World;

// A scene object: name, tag, shown state, ordered children, a transform and components.
// Objects are owned by their parent (or by the world when they are roots).
class Object : public Lived {
public:
    Object(World& world, std::string name);
    ~Object() override;

    std::string name;
    std::string tag;

    // Transform. Positions are in layout units; a UI object's place comes from its rect,
    // offset by its local position.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    UIRect rect{};
    Vec3 position() const;
    void setPosition(Vec3 p);
    Vec3 lossyScale() const;

    World& world() const { return *world_; }
    int instanceID() const { return instanceId_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool destroyed() const { return destroyMarked_; }

    // Hierarchy.
    Object* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    std::vector<Object*> children() const;
    // Moves this object under `p` (nullptr: a root of the current scene), last among siblings.
    void setParent(Object* p);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool isChildOf(const Object* ancestor) const;
    // Path from a root: "/Gameplay/Canvas/Listing", with "[n]" for a repeated name.
    std::string path() const;
    // A descendant by relative path "a/b/c" ("name[2]" picks the third of that name).
    Object* Find(std::string_view relativePath) const;

    // Components.
    template <class T, class... A>
    T* AddComponent();
    Component* AddComponent(const ComponentType& type);
    template <class T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // Depth first, this object first, in hierarchy order.
    template <class F>
    void forEachInTree(F&& f, bool includeInactive = true);

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    friend struct CloneBuilder;

    Component* attach(std::unique_ptr<Component> c, bool activateNow);
    void updateActive(bool parentActive);
    void detachFromParent(std::unique_ptr<Object>& out);

    World* world_;
    int instanceId_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set once the object is placed in the world
    bool placed_ = false;             // lifecycle calls are held back until placed
    bool destroyMarked_ = false;
    bool persistent_ = false;
};

template <class T, class... A>
T* Object::AddComponent() {
    auto c = makeComponent<T>();
    return static_cast<T*>(attach(std::move(c), true));
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
}

template <class F>
void Object::forEachInTree(F&& f, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->forEachInTree(f, includeInactive);
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<Object*>(this)->forEachInTree(
        [&](Object& o) {
            for (auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
void Codec<Ref<T>>::fromJson(const Json& j, Ref<T>& v, const JsonContext& c) {
    if (c.mode == JsonMode::Record) return;  // the stored form's ids mean nothing on reading
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!c.readRef) throw FieldError("", "a reference cannot be set here");
    Ref<T>* slot = &v;
    c.readRef(j, [slot](Object* o) {
        if constexpr (std::is_same_v<T, Object>) {
            *slot = Ref<T>(o);
        } else {
            T* t = o ? o->template GetComponent<T>() : nullptr;
            if (o && !t) {
                std::string n = demangle(typeid(T).name());
                if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
                throw FieldError("", "\"" + o->name + "\" has no " + n);
            }
            *slot = Ref<T>(t);
        }
    });
}

// Shows or hides an object only when its state differs.
inline void SetActiveSelf(Object* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace eng
