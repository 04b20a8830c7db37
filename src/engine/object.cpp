/*
 * Keeps the scene tree: each object owns its children and components, and derives its world
 * transform and shown state from its ancestors. Changes of shown state run down the tree through
 * updateActive, which tells the world about each component affected. Moving an object takes its
 * owning pointer out of one sibling list and puts it in another; a root's list belongs to the
 * world. Lifecycle calls wait until the object is placed, and since they can change the tree, the
 * walks here guard against that.
 */
#include "engine/object.hpp"

#include <algorithm>
#include <charconv>

#include "engine/world.hpp"

namespace eng {

Object::Object(World& world, std::string n) : name(std::move(n)), world_(&world), instanceId_(world.nextInstanceId()) {}

Object::~Object() {
    // Children first, so nothing below outlives its parent's life token.
    children_.clear();
    components_.clear();
}

// Works up the parents recursively. With a parent at x 10 and lossy scale 2, a local x of 3 gives
// 10 + 3 * 2 = 16. There is no rotation in this transform.
Vec3 Object::position() const {
    if (!parent_) return localPosition;
    Vec3 pp = parent_->position();
    Vec3 s = parent_->lossyScale();
    return {pp.x + localPosition.x * s.x, pp.y + localPosition.y * s.y, pp.z + localPosition.z * s.z};
}

void Object::setPosition(Vec3 p) {
    if (!parent_) {
        localPosition = p;
        return;
    }
    Vec3 pp = parent_->position();
    Vec3 s = parent_->lossyScale();
    // Inverts position(): x 16 under that same parent gives (16 - 10) / 2 = 3. An axis scaled to
    // zero has no inverse, so its local value becomes 0.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    localPosition = {div(p.x - pp.x, s.x), div(p.y - pp.y, s.y), div(p.z - pp.z, s.z)};
}

Vec3 Object::lossyScale() const {
    Vec3 s = localScale;
    for (const Object* o = parent_; o; o = o->parent_) s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    return s;
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Before placement, or once marked for destruction, only the flag changes and no component is
    // told.
    if (placed_ && !destroyMarked_) updateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::updateActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Stops here when the result is the same, so a hidden parent spares the whole subtree from
    // repeated callbacks.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Indexed, with the size read again each round, because a callback may add components and
    // reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (now) world_->onComponentEnabled(*c);
        else world_->onComponentDisabled(*c);
        if (!activeInHierarchy_ && now) return;  // a callback hid it again
    }
    // Weak references are taken first because callbacks may destroy or move children; the check
    // below skips those that are gone or now have another parent.
    std::vector<Ref<Object>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k && k->parent_ == this) k->updateActive(activeInHierarchy_);
}

std::vector<Object*> Object::children() const {
    std::vector<Object*> v;
    v.reserve(children_.size());
    for (auto& c : children_) v.push_back(c.get());
    return v;
}

// Hands ownership to `out`, which is then all that keeps the object alive. When the object is not
// in its list, `out` and parent_ stay untouched, and setParent gives up on the empty pointer.
void Object::detachFromParent(std::unique_ptr<Object>& out) {
    auto& list = parent_ ? parent_->children_
                         : (persistent_ ? const_cast<std::vector<std::unique_ptr<Object>>&>(world_->keptRoots())
                                        : const_cast<std::vector<std::unique_ptr<Object>>&>(world_->sceneRoots()));
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    out = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
}

void Object::setParent(Object* p) {
    // Refuses a move under itself or a descendant, which would make an ownership cycle cut off
    // from the roots.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    if (!placed_) {
        // A template being built: not in the world yet.
        return;
    }
    std::unique_ptr<Object> self;
    detachFromParent(self);
    if (!self) return;
    if (p) {
        parent_ = p;
        persistent_ = p->persistent_;
        p->children_.push_back(std::move(self));
        // Runs after the object is linked in, so callbacks already see the new parent.
        updateActive(p->activeInHierarchy_);
    } else {
        persistent_ = false;
        world_->adoptRoot(std::move(self), false);
        updateActive(true);
    }
}


int Object::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (persistent_ ? world_->keptRoots() : world_->sceneRoots());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    // Also the answer when the object is not in the list, which is why SetSiblingIndex checks the
    // entry again before moving it.
    return 0;
}

void Object::SetSiblingIndex(int i) {
    auto& list = parent_ ? parent_->children_
                         : const_cast<std::vector<std::unique_ptr<Object>>&>(persistent_ ? world_->keptRoots() : world_->sceneRoots());
    int from = GetSiblingIndex();
    if (from >= static_cast<int>(list.size()) || list[from].get() != this) return;
    // The index is the final place, counted after removal: in A B C D, moving A to 2 gives B C A
    // D. Values out of range go to the nearest end.
    int to = std::clamp(i, 0, static_cast<int>(list.size()) - 1);
    if (to == from) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

// Relies on the clamp in SetSiblingIndex to turn the huge index into the last place.
void Object::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Object::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Object::isChildOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string Object::path() const {
    std::string seg = name;
    // Counts earlier siblings of the same name: the first "Coin" stays plain, the third becomes
    // "Coin[2]".
    int same = 0;
    const auto& list = parent_ ? parent_->children_ : (persistent_ ? world_->keptRoots() : world_->sceneRoots());
    for (auto& s : list) {
        if (s.get() == this) break;
        if (s->name == name) ++same;
    }
    if (same > 0) seg += "[" + std::to_string(same) + "]";
    return (parent_ ? parent_->path() : std::string()) + "/" + seg;
}

// "name" or "name[n]".
static std::pair<std::string_view, int> splitIndex(std::string_view seg) {
    if (!seg.empty() && seg.back() == ']') {
        auto open = seg.rfind('[');
        if (open != std::string_view::npos) {
            int n = 0;
            auto inner = seg.substr(open + 1, seg.size() - open - 2);
            auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), n);
            // The number must fill the brackets: "Coin[2]" gives "Coin" and 2, while "Coin[x]" and
            // "Coin[]" are taken as whole names.
            if (ec == std::errc() && p == inner.data() + inner.size()) return {seg.substr(0, open), n};
        }
    }
    return {seg, 0};
}

Object* findAmong(const std::vector<std::unique_ptr<Object>>& list, std::string_view seg) {
    auto [nm, idx] = splitIndex(seg);
    int seen = 0;
    for (auto& o : list)
        if (o->name == nm && !o->destroyed()) {
            if (seen == idx) return o.get();
            ++seen;
        }
    return nullptr;
}

// Empty segments and "." are skipped, so "a//b" equals "a/b" and an empty path gives this object.
// ".." steps up, and fails above a root.
Object* Object::Find(std::string_view rel) const {
    const Object* cur = this;
    while (!rel.empty()) {
        auto slash = rel.find('/');
        auto seg = rel.substr(0, slash);
        rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        cur = findAmong(cur->children_, seg);
        if (!cur) return nullptr;
    }
    return const_cast<Object*>(cur);
}

Component* Object::attach(std::unique_ptr<Component> c, bool activateNow) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Comes after the push, so the callback can already find the component on its object.
    if (activateNow && placed_ && activeInHierarchy_) world_->onComponentEnabled(*raw);
    return raw;
}

Component* Object::AddComponent(const ComponentType& type) { return attach(type.create(), true); }

Component* Object::GetComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace eng
