/*
 * Runs the game one frame at a time and owns what lives in it: object trees, timers, coroutines,
 * posted callbacks and pending destroys. A frame advances the clocks, then runs its passes in a
 * fixed order, with destroys and a requested scene load near the end. New trees pass through
 * activateTree, which leads to Awake and OnEnable and queues Start; teardown undoes this and marks
 * objects dead. Game callbacks may change these lists while they run, so the loops take batches,
 * fix their bounds or blank entries.
 */
#include "engine/world.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "engine/log.hpp"
#include "engine/scene_loader.hpp"

namespace eng {

namespace {
// One pointer per thread: a World built on one thread is not current on another, where current()
// throws until makeCurrent() is called there.
thread_local World* currentWorld = nullptr;
}

World::World() : World(Options{}) {}

World::World(Options o) : options_(std::move(o)) {
    if (options_.realClock)
        clock_.wallStartUtc = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    else
        clock_.wallStartUtc = options_.wallStartUtc;
    previous_ = currentWorld;
    currentWorld = this;
}

World::~World() {
    unload(sceneRoots_);
    unload(keptRoots_);
    prefabs_.clear();
    // Teardown has stopped the routines of the components in both root lists. Frames that are left
    // are freed here, since a bare handle does not free its coroutine.
    for (auto& r : routines_)
        if (r->h) r->h.destroy();
    if (currentWorld == this) currentWorld = previous_;
}

World& World::current() {
    if (!currentWorld) throw std::logic_error("no running world");
    return *currentWorld;
}
World* World::currentOrNull() { return currentWorld; }
void World::makeCurrent() { currentWorld = this; }

void World::logNullReference(const char* what, const Component* c) {
    Log::error(std::string("NullReferenceException: Object reference not set to an instance of an object (") +
               (c ? c->typeName() + "." : std::string()) + what + ")");
}

void World::logException(const char* what, const Component* c, const std::exception& e) {
    Log::error(std::string("Exception in ") + (c ? c->typeName() + "." : std::string()) + what + ": " + e.what());
}

// ---- the frame ----

void World::frame(double dt) {
    makeCurrent();
    inFrame_ = true;
    float fdt = static_cast<float>(dt);
    clock_.unscaledDeltaTime = fdt;
    // Game time follows timeScale, real time does not: with dt 0.02 and timeScale 0.5, time grows
    // by 0.01 and realtime by 0.02.
    clock_.deltaTime = fdt * clock_.timeScale;
    clock_.unscaledTime += dt;
    clock_.realtime += dt;
    clock_.time += static_cast<double>(clock_.deltaTime);
    clock_.frameCount += 1;
    postClock_ = clock_.realtime;

    input_.beginFrame();
    for (auto& h : inputHandlers_) guarded("input", nullptr, h);
    runPosted();
    runStarts();
    runUpdates(false);
    runTimers();
    runRoutines();
    runUpdates(true);
    runDestroys();
    // The name is taken out before loading, so a LoadScene called by the new scene's Awake is kept
    // for the next frame.
    if (!pendingScene_.empty()) {
        std::string next = std::move(pendingScene_);
        pendingScene_.clear();
        try {
            loadSceneNow(next);
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
    for (auto& h : frameEndHandlers_) guarded("frame end", nullptr, h);
    inFrame_ = false;
}

void World::runPosted() {
    std::vector<Posted> ready;
    {
        // Ready posts are moved out under the lock and run after it is released, so a callback can
        // post again without locking the mutex twice.
        std::lock_guard lock(postMutex_);
        double now = clock_.realtime;
        auto mid = std::stable_partition(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.due > now; });
        ready.assign(std::make_move_iterator(mid), std::make_move_iterator(posted_.end()));
        posted_.erase(mid, posted_.end());
    }
    std::sort(ready.begin(), ready.end(), [](const Posted& a, const Posted& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& p : ready) guarded("callback", nullptr, p.fn);
}

void World::runStarts() {
    // Components enabled by a Start land in toStart_ and are started in the same call. Entries
    // skipped as inactive are dropped; onComponentEnabled queues them again when they are next
    // enabled.
    while (!toStart_.empty()) {
        auto batch = std::move(toStart_);
        toStart_.clear();
        std::vector<Ref<Component>> refs(batch.begin(), batch.end());
        for (auto& r : refs) {
            Component* c = r.get();
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded("Start", c, [c] { c->Start(); });
        }
    }
}

void World::runUpdates(bool late) {
    // The bound is fixed up front, so components added during the pass wait for the next one. Null
    // slots belong to components disabled since the last compaction.
    size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (!c || !c->started_ || (late ? !c->hasLateUpdate_ : !c->hasUpdate_)) continue;
        if (late) guarded("LateUpdate", c, [c] { c->LateUpdate(); });
        else guarded("Update", c, [c] { c->Update(); });
    }
    // Compacts when more than half of over 64 slots are empty: 100 slots shrink with 49 live ones,
    // not with 50. Slot numbers must be renewed, because onComponentDisabled writes through them.
    if (updaters_.size() > 64 && liveUpdaters_ * 2 < updaters_.size()) {
        std::erase(updaters_, nullptr);
        for (size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->updateSlot_ = i;
    }
}

int World::addTimer(Component* owner, double first, double period, std::function<void()> fn, std::string name, bool nf) {
    // The life token lets runTimers tell that the owner is gone without touching it. A first delay
    // of 0 set in Update still fires this frame, as timers run after updates.
    Timer t{++lastTimerId_, owner, owner->lifeToken(), clock_.time + std::max(0.0, first), period, nf, clock_.frameCount,
            std::move(name), std::move(fn)};
    timers_.push_back(std::move(t));
    return lastTimerId_;
}

void World::cancelTimer(Component* owner, int id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.id == id && t.owner == owner; });
    // Timers of the batch now running are blanked, not erased, because runTimers walks them by
    // index.
    for (auto& t : dueTimers_)
        if (t.id == id && t.owner == owner) t.fn = nullptr;
}

void World::cancelTimers(Component* owner, const std::string* name) {
    auto match = [&](const Timer& t) { return t.owner == owner && (!name || t.name == *name); };
    std::erase_if(timers_, match);
    for (auto& t : dueTimers_)
        if (match(t)) t.fn = nullptr;
}

bool World::hasTimer(const Component* owner, const std::string& name) const {
    for (auto& t : timers_)
        if (t.owner == owner && t.name == name) return true;
    for (auto& t : dueTimers_)
        if (t.owner == owner && t.name == name && t.fn && t.period >= 0) return true;
    return false;
}

void World::runTimers() {
    double now = clock_.time;
    auto isDue = [&](const Timer& t) { return t.nextFrame ? t.frameAdded < clock_.frameCount : t.due <= now; };
    auto mid = std::stable_partition(timers_.begin(), timers_.end(), [&](const Timer& t) { return !isDue(t); });
    // The due timers leave timers_ before the calls, so a timer added by a callback waits at least
    // until the next frame.
    dueTimers_.assign(std::make_move_iterator(mid), std::make_move_iterator(timers_.end()));
    timers_.erase(mid, timers_.end());
    std::stable_sort(dueTimers_.begin(), dueTimers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (size_t i = 0; i < dueTimers_.size(); ++i) {
        // The alive check must come before the owner is read, since a dead owner's memory may be
        // freed.
        if (!dueTimers_[i].fn || !dueTimers_[i].life->alive || dueTimers_[i].owner->destroying_) continue;
        auto fn = dueTimers_[i].fn;  // the call may cancel or add timers
        Component* owner = dueTimers_[i].owner;
        guarded("timer", owner, fn);
        Timer& t = dueTimers_[i];
        if (t.fn && t.period >= 0 && t.life->alive) {
            // Repeats keep their rhythm if they can: due 1.0, period 0.5 and now 1.2 give 1.5. At
            // now 3.0 the missed beats are dropped and the next is 3.5. Period 0 means once per
            // frame.
            t.due += t.period > 0 ? t.period : 0;
            if (t.due <= now && t.period > 0) t.due = now + t.period;  // never more than once a frame
            t.frameAdded = clock_.frameCount;
            t.nextFrame = t.period <= 0;
            timers_.push_back(std::move(t));
        }
    }
    dueTimers_.clear();
}

// ---- routines ----

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const NullReference&) {
        Log::error("NullReferenceException: Object reference not set to an instance of an object (routine)");
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in routine: ") + e.what());
    }
}

namespace detail {
double gameTimeNow() { return World::current().clock().time; }
double realTimeNow() { return World::current().clock().realtime; }
std::shared_ptr<bool> startChildRoutine(Routine::Handle h) { return World::current().startChildRoutine(h); }
}  // namespace detail

RoutineHandle World::startRoutine(Component* owner, Routine::Handle h) {
    if (!h) return {};
    if (!owner->objectPtr() || !owner->object().activeInHierarchy() || owner->destroying_) {
        Log::error("Coroutine couldn't be started because the the game object '" + owner->object().name + "' is inactive!");
        h.destroy();
        return {};
    }
    auto r = std::make_unique<Running>(Running{++lastRoutineId_, owner, owner->lifeToken(), h, clock_.frameCount});
    // Taken before the first resume, because a routine that finishes at once frees its promise
    // there.
    auto done = h.promise().done;
    int id = r->id;
    Running* raw = r.get();
    routines_.push_back(std::move(r));
    resume(*raw);
    return RoutineHandle(id, done);
}

std::shared_ptr<bool> World::startChildRoutine(Routine::Handle h) {
    // Without a routine being resumed there is no owner to give the child. It is dropped and
    // reported as done, so that a waiter does not hang.
    if (!resumingOwner_) {
        h.destroy();
        return std::make_shared<bool>(true);
    }
    auto done = h.promise().done;
    startRoutine(resumingOwner_, h);
    return done;
}

bool World::resume(Running& r) {
    Component* saved = resumingOwner_;
    resumingOwner_ = r.owner;
    r.h.promise().wait = RoutineWait{};
    r.h.resume();
    resumingOwner_ = saved;
    // Marks this frame as used: a routine started in frame 5 runs its first part then, and
    // runRoutines next considers it in frame 6.
    r.frameWaited = clock_.frameCount;
    if (r.h.done()) {
        destroyRoutine(r);
        return true;
    }
    return false;
}

// Serves finished and stopped routines alike. Setting the done flag frees a parent waiting on this
// child, and a null handle marks the entry for removal at the end of runRoutines, so indices stay
// valid meanwhile.
void World::destroyRoutine(Running& r) {
    if (r.h) {
        *r.h.promise().done = true;
        r.h.destroy();
        r.h = nullptr;
    }
}

void World::stopRoutine(int id) {
    for (auto& r : routines_)
        if (r->id == id) destroyRoutine(*r);
}

void World::stopRoutines(const Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner) destroyRoutine(*r);
}

void World::runRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Running* r = routines_[i].get();
        if (!r->h) continue;
        if (!r->life->alive) {
            destroyRoutine(*r);
            continue;
        }
        if (r->frameWaited >= clock_.frameCount) continue;
        const RoutineWait& w = r->h.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case RoutineWait::None:
        case RoutineWait::NextFrame: ready = true; break;
        case RoutineWait::GameTime: ready = clock_.time >= w.due; break;
        case RoutineWait::RealTime: ready = clock_.realtime >= w.due; break;
        case RoutineWait::Until: {
            Component* owner = r->owner;
            guarded("routine condition", owner, [&] { ready = w.predicate(); });
            break;
        }
        // A child stands after its parent in the list, so when it finishes in this pass the parent
        // goes on in the next frame.
        case RoutineWait::Child: ready = !w.childDone || *w.childDone; break;
        }
        if (ready) resume(*r);
    }
    std::erase_if(routines_, [](const std::unique_ptr<Running>& r) { return !r->h; });
}

// ---- posting from other threads ----

void World::post(std::function<void()> fn) { postAfter(0, std::move(fn)); }

void World::postAfter(double realSeconds, std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    // Due strictly after the current frame's clock, so it never runs in the frame that posted it.
    posted_.push_back(Posted{postClock_.load() + std::max(0.0, realSeconds), ++postSeq_, std::move(fn)});
}

void World::awaitOutstandingWork(double dt) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(dt);
    // Waits for the first of three: no work left, a post due within the coming frame, or dt of
    // real time gone by. With dt 0.02 that is about 20 ms at most, polled every 200 microseconds.
    while (outstandingWork() > 0 && postsDueBy(clock_.realtime + dt) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

size_t World::postsDueBy(double realtime) const {
    std::lock_guard lock(postMutex_);
    return static_cast<size_t>(std::count_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.due <= realtime; }));
}

// ---- lifecycle ----

void World::onComponentEnabled(Component& c) {
    if (c.destroying_) return;
    // Awake comes before the enabled_ test, so it does not depend on that flag. It may deactivate
    // its own object, hence the check after it.
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded("Awake", &c, [&] { c.Awake(); });
        if (!c.object_->activeInHierarchy_ || c.destroying_) return;
    }
    if (!c.enabled_ || c.enabledCalled_) return;
    c.enabledCalled_ = true;
    if ((c.hasUpdate_ || c.hasLateUpdate_) && c.updateSlot_ == SIZE_MAX) {
        c.updateSlot_ = updaters_.size();
        updaters_.push_back(&c);
        ++liveUpdaters_;
    }
    if (!c.started_) toStart_.push_back(&c);
    guarded("OnEnable", &c, [&] { c.OnEnable(); });
}

void World::onComponentDisabled(Component& c) {
    stopRoutines(&c);
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    if (c.updateSlot_ != SIZE_MAX) {
        // Blanked and not erased, since runUpdates may be walking the list and other components
        // hold slot numbers into it.
        updaters_[c.updateSlot_] = nullptr;
        c.updateSlot_ = SIZE_MAX;
        --liveUpdaters_;
    }
    guarded("OnDisable", &c, [&] { c.OnDisable(); });
}

// Clears the active flags so that updateActive starts from an inactive tree. A root is treated as
// if its parent were active.
void World::activateTree(Object& o) {
    o.forEachInTree([](Object& x) { x.placed_ = true; });
    o.activeInHierarchy_ = false;
    o.forEachInTree([](Object& x) { x.activeInHierarchy_ = false; });
    o.updateActive(o.parent_ ? o.parent_->activeInHierarchy_ : true);
}

void World::adoptRoot(std::unique_ptr<Object> o, bool kept) {
    o->parent_ = nullptr;
    o->persistent_ = kept;
    (kept ? keptRoots_ : sceneRoots_).push_back(std::move(o));
}

Object* World::createObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object* raw = o.get();
    if (parent) {
        raw->parent_ = parent;
        raw->persistent_ = parent->persistent_;
        parent->children_.push_back(std::move(o));
        if (!parent->placed_) return raw;  // part of a template
    } else {
        adoptRoot(std::move(o), false);
    }
    activateTree(*raw);
    return raw;
}

namespace {
std::unique_ptr<Object> copyStructure(World& w, const Object& src, std::unordered_map<const Lived*, Lived*>& map,
                                      std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto dst = std::make_unique<Object>(w, src.name);
    map[&src] = dst.get();
    dst->tag = src.tag;
    dst->localPosition = src.localPosition;
    dst->localScale = src.localScale;
    dst->rect = src.rect;
    return dst;
}
}  // namespace

// First pass of Instantiate: builds the bare tree, its components without field values, and notes
// which copy belongs to which original. Fields wait for the second pass, because a reference may
// point to an object built later in the tree.
struct CloneBuilder {
    World& w;
    std::unordered_map<const Lived*, Lived*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;

    std::unique_ptr<Object> build(const Object& src) {
        auto dst = copyStructure(w, src, map, pairs);
        dst->activeSelf_ = src.activeSelf_;
        for (auto& c : src.components_) {
            if (c->destroying_) continue;
            auto copy = c->create_();
            copy->enabled_ = c->enabled_;
            copy->object_ = dst.get();
            map[c.get()] = copy.get();
            pairs.emplace_back(c.get(), copy.get());
            dst->components_.push_back(std::move(copy));
        }
        for (auto& ch : src.children_) {
            if (ch->destroyMarked_) continue;
            auto k = build(*ch);
            k->parent_ = dst.get();
            dst->children_.push_back(std::move(k));
        }
        return dst;
    }
};

Object* World::Instantiate(const Object& original, Object* parent) {
    CloneBuilder b{*this, {}, {}};
    auto copy = b.build(original);
    copy->name = original.name + "(Clone)";
    CloneContext cc{&b.map};
    // Second pass, with the map complete: fields that refer to something inside the original can
    // be led to its copy. It must come before activateTree, so that Awake sees the copied values.
    for (auto& [src, dst] : b.pairs) {
        const void* s = src->described();
        void* d = dst->described();
        for (auto& f : src->type().fields) f.ops->copy(f.access(const_cast<void*>(s)), f.access(d), cc);
    }
    Object* raw = copy.get();
    if (parent) {
        raw->parent_ = parent;
        raw->persistent_ = parent->persistent_;
        raw->forEachInTree([&](Object& x) { x.persistent_ = parent->persistent_; });
        parent->children_.push_back(std::move(copy));
        if (!parent->placed_) return raw;
    } else {
        adoptRoot(std::move(copy), false);
    }
    activateTree(*raw);
    return raw;
}

void World::Destroy(Object* o, double delay) {
    if (!o) return;
    // The delay counts in game time: asked at time 10 with delay 2, the object goes in the first
    // frame whose time reaches 12. With delay 0 it goes at the next runDestroys.
    destroys_.push_back(PendingDestroy{Ref<Object>(o), {}, clock_.time + std::max(0.0, delay)});
}

void World::Destroy(Component* c, double delay) {
    if (!c) return;
    destroys_.push_back(PendingDestroy{{}, Ref<Component>(c), clock_.time + std::max(0.0, delay)});
}

void World::runDestroys() {
    double now = clock_.time;
    auto mid = std::stable_partition(destroys_.begin(), destroys_.end(), [&](const PendingDestroy& d) { return d.due > now; });
    std::vector<PendingDestroy> due(std::make_move_iterator(mid), std::make_move_iterator(destroys_.end()));
    destroys_.erase(mid, destroys_.end());
    // Refs are read at the last moment, so a second request for the same object finds null.
    // Destroys asked for in OnDestroy wait for the next frame.
    for (auto& d : due) {
        if (Object* o = d.object.get()) destroyNow(o);
        else if (Component* c = d.component.get()) destroyNow(c);
    }
}

void World::teardown(Component& c) {
    if (c.destroying_) return;
    // OnDisable runs before destroying_ is set and could still start a routine; stopRoutines below
    // catches it. Refs stay valid through OnDestroy, because markDead comes last.
    if (c.object_->activeInHierarchy_) onComponentDisabled(c);
    c.destroying_ = true;
    stopRoutines(&c);
    cancelTimers(&c, nullptr);
    if (c.awoken_) guarded("OnDestroy", &c, [&] { c.OnDestroy(); });
    c.markDead();
}

void World::teardown(Object& o) {
    if (o.destroyMarked_) return;
    o.destroyMarked_ = true;
    // Loops by index, because OnDestroy may add components or children and move the vector's
    // storage.
    for (size_t i = 0; i < o.components_.size(); ++i) teardown(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size(); ++i) teardown(*o.children_[i]);
    o.activeInHierarchy_ = false;
    o.markDead();
}

void World::destroyNow(Object* o) {
    teardown(*o);
    std::unique_ptr<Object> owned;
    o->detachFromParent(owned);
    // `owned` frees the subtree here; anything still pointing at it holds a dead Ref.
}

void World::destroyNow(Component* c) {
    Object* o = c->objectPtr();
    teardown(*c);
    std::erase_if(o->components_, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void World::DontDestroyOnLoad(Object* o) {
    if (!o) return;
    while (o->parent_) o = o->parent_;  // only roots can be kept
    if (o->persistent_) return;
    std::unique_ptr<Object> owned;
    o->detachFromParent(owned);
    if (!owned) return;
    owned->forEachInTree([](Object& x) { x.persistent_ = true; });
    adoptRoot(std::move(owned), true);
}

void World::unload(std::vector<std::unique_ptr<Object>>& roots) {
    // The list is moved out first, so roots created by an OnDestroy go to the fresh list and
    // outlive this unload. Trees are torn down before the first is freed, so handlers can still
    // reach other roots' objects.
    auto list = std::move(roots);
    roots.clear();
    for (auto& r : list) teardown(*r);
    list.clear();
}

std::vector<Object*> World::roots() const {
    std::vector<Object*> v;
    for (auto& r : sceneRoots_)
        if (!r->destroyMarked_) v.push_back(r.get());
    for (auto& r : keptRoots_)
        if (!r->destroyMarked_) v.push_back(r.get());
    return v;
}

Object* findAmong(const std::vector<std::unique_ptr<Object>>& list, std::string_view seg);

Object* World::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    // For "/A/B" the slash is dropped, first is "A" and the root's Find gets "B". Scene roots win
    // over kept ones of the same name.
    if (path[0] == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    auto first = path.substr(0, slash);
    Object* root = findAmong(sceneRoots_, first);
    if (!root) root = findAmong(keptRoots_, first);
    if (!root || slash == std::string_view::npos) return root;
    return root->Find(path.substr(slash + 1));
}

void World::forEachObject(const std::function<void(Object&)>& f, bool includeInactive) const {
    for (Object* r : roots()) r->forEachInTree(f, includeInactive);
}

Object* World::FindWithTag(std::string_view tag) const {
    Object* found = nullptr;
    forEachObject([&](Object& o) {
        if (!found && o.tag == tag) found = &o;
    }, false);
    return found;
}

std::vector<Object*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> v;
    forEachObject([&](Object& o) {
        if (o.tag == tag) v.push_back(&o);
    }, false);
    return v;
}

void World::LoadScene(std::string name) { pendingScene_ = std::move(name); }

void World::loadSceneNow(const std::string& name) {
    makeCurrent();
    // Must come before unload: if the file is bad this throws and the current scene plays on.
    auto built = loadSceneFile(*this, assetFile(options_.assetsDir, "scenes", name));
    unload(sceneRoots_);
    sceneName_ = name;
    std::vector<Object*> placed;
    for (auto& r : built) {
        placed.push_back(r.get());
        adoptRoot(std::move(r), false);
    }
    // Activation waits until the roots are adopted, so an Awake can find objects of other roots in
    // the new scene.
    for (Object* o : placed) activateTree(*o);
}

Object* World::prefab(const std::string& name) {
    if (auto it = prefabByName_.find(name); it != prefabByName_.end()) return it->second;
    auto built = loadPrefabFile(*this, assetFile(options_.assetsDir, "prefabs", name));
    Object* raw = built.get();
    // Kept apart from the root lists and not activated, so lookups by path, tag or type skip it
    // and no Awake runs. A load that throws caches nothing and is tried again next time.
    prefabs_.push_back(std::move(built));
    prefabByName_[name] = raw;
    return raw;
}

// ---- pause, quit ----

std::vector<Ref<Component>> World::activeComponents() const {
    std::vector<Ref<Component>> all;
    forEachObject([&](Object& o) {
        for (auto& c : o.components_)
            if (c->isActiveAndEnabled()) all.emplace_back(c.get());
    }, false);
    return all;
}

void World::pause() {
    if (paused_) return;
    paused_ = true;
    // Collected as Refs before the calls, in case a handler destroys components further down the
    // list. frame() does not check paused_; holding frames back is up to the caller.
    auto all = activeComponents();
    for (auto& r : all)
        if (Component* c = r.get()) guarded("OnApplicationPause", c, [c] { c->OnApplicationPause(true); });
}

void World::resume(double awaySeconds) {
    if (!paused_) return;
    paused_ = false;
    // Real time jumps and game time stands still: at realtime 100, a return after 30 seconds gives
    // 130, and posts and RealTime waits due by then are ready in the next frame.
    clock_.realtime += std::max(0.0, awaySeconds);
    postClock_ = clock_.realtime;
    auto all = activeComponents();
    for (auto& r : all)
        if (Component* c = r.get()) guarded("OnApplicationPause", c, [c] { c->OnApplicationPause(false); });
}

void World::quit() {
    auto all = activeComponents();
    for (auto& r : all)
        if (Component* c = r.get()) guarded("OnApplicationQuit", c, [c] { c->OnApplicationQuit(); });
}

// ---- static time access ----

namespace Time {
float deltaTime() { return World::current().clock().deltaTime; }
float unscaledDeltaTime() { return World::current().clock().unscaledDeltaTime; }
double time() { return World::current().clock().time; }
double realtimeSinceStartup() { return World::current().clock().realtime; }
float timeScale() { return World::current().clock().timeScale; }
// Zero stops game time while frames and real time go on; negative values are raised to zero so
// that time does not run backwards. The new scale counts from the next frame.
void setTimeScale(float s) { World::current().clock().timeScale = std::max(0.f, s); }
int64_t frameCount() { return World::current().clock().frameCount; }
double nowUtc() { return World::current().clock().wallUtc(); }
}  // namespace Time

}  // namespace eng
