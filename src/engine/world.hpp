#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/input.hpp"
#include "engine/main_thread.hpp"
#include "engine/install_paths.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/time.hpp"

namespace eng {

// The running game: the loaded scene, the objects kept across scene loads, the services and
// the frame loop. Everything game-side runs on the thread that calls frame().
class World : public MainThreadQueue {
public:
    struct Options {
        std::filesystem::path assetsDir = defaultAssetsDir();
        std::filesystem::path dataDir;      // empty: no files are written
        bool realClock = false;             // wall clock from the system, else virtual
        double wallStartUtc = 1798675200;   // virtual wall clock start (2027-01-01 UTC)
    };
    World();
    explicit World(Options o);
    ~World() override;
    World(const World&) = delete;

    static World& current();
    static World* currentOrNull();
    void makeCurrent();

    const Options& options() const { return options_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Input& input() { return input_; }

    // Runs right after the input of each frame is applied (the UI's click dispatch).
    void onInput(std::function<void()> handler) { inputHandlers_.push_back(std::move(handler)); }
    // Runs at the end of each frame, after destroys (settings flush, rendering).
    void onFrameEnd(std::function<void()> handler) { frameEndHandlers_.push_back(std::move(handler)); }

    // One frame of `dt` unscaled seconds.
    void frame(double dt);
    // The app goes to the background and comes back after `awaySeconds` of real time.
    void pause();
    void resume(double awaySeconds);
    bool paused() const { return paused_; }
    void quit();

    // Objects.
    Object* createObject(std::string name, Object* parent = nullptr);
    // Copies the subtree with the described field values of every component; references
    // inside it lead to the copy. The copy is named "Name(Clone)".
    Object* Instantiate(const Object& original, Object* parent = nullptr);
    template <class T>
        requires std::is_base_of_v<Component, T>
    T* Instantiate(const T& original, Object* parent = nullptr) {
        Object* o = Instantiate(original.object(), parent);
        return o ? o->template GetComponent<T>() : nullptr;
    }
    void Destroy(Object* o, double delay = 0);
    void Destroy(Component* c, double delay = 0);
    void DontDestroyOnLoad(Object* o);

    const std::vector<std::unique_ptr<Object>>& sceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<Object>>& keptRoots() const { return keptRoots_; }
    std::vector<Object*> roots() const;  // kept ones first, then the scene's
    Object* find(std::string_view path) const;  // absolute "/A/B", or a root name
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Object* r : roots())
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Object* r : roots()) {
            auto v = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    void forEachObject(const std::function<void(Object&)>& f, bool includeInactive = true) const;

    // Scenes: loading happens at the end of the frame; the scene's objects are replaced.
    void LoadScene(std::string name);
    // Loads at once (start-up, tests). Throws SceneError on a bad file.
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    // Prefab templates from assets/prefabs, loaded once, kept hidden outside the scene.
    Object* prefab(const std::string& name);

    // Services, one per type, owned by the world.
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.ptr);
    }
    template <class T>
    T& setService(std::unique_ptr<T> s) {
        T& ref = *s;
        services_[typeid(T)] = ServiceSlot{s.get(), std::shared_ptr<void>(std::move(s))};
        return ref;
    }
    template <class T>
    void setServiceRef(T* s) {
        services_[typeid(T)] = ServiceSlot{s, nullptr};
    }

    // MainThreadQueue: completions posted from any thread run at the start of a later frame.
    void post(std::function<void()> fn) override;
    void postAfter(double realSeconds, std::function<void()> fn) override;
    // Posted completions that will be due by then (real time since start).
    size_t postsDueBy(double realtime) const;
    // For runs on the virtual clock driven faster than real time: before a frame of `dt`,
    // waits up to `dt` of real time while work is out on other threads and no answer will
    // be due, so the clock does not race past answers a device would have had by then.
    void awaitOutstandingWork(double dt) const;

    // Runs a game call, logging what it throws instead of stopping the frame.
    template <class F>
    void guarded(const char* what, const Component* c, F&& fn) {
        try {
            fn();
        } catch (const NullReference&) {
            logNullReference(what, c);
        } catch (const std::exception& e) {
            logException(what, c, e);
        }
    }
    static void logNullReference(const char* what, const Component* c);
    static void logException(const char* what, const Component* c, const std::exception& e);

    // Timers and routines (Component's helpers call these).
    int addTimer(Component* owner, double first, double period, std::function<void()> fn, std::string name, bool nextFrame);
    void cancelTimer(Component* owner, int id);
    void cancelTimers(Component* owner, const std::string* name);
    bool hasTimer(const Component* owner, const std::string& name) const;
    RoutineHandle startRoutine(Component* owner, Routine::Handle h);
    void stopRoutine(int id);
    void stopRoutines(const Component* owner);
    std::shared_ptr<bool> startChildRoutine(Routine::Handle h);
    size_t timerCount() const { return timers_.size(); }
    size_t routineCount() const { return routines_.size(); }

    // Lifecycle plumbing used by Object.
    void activateTree(Object& o);
    void onComponentEnabled(Component& c);
    void onComponentDisabled(Component& c);
    int nextInstanceId() { return ++lastInstanceId_; }
    void adoptRoot(std::unique_ptr<Object> o, bool kept);

private:
    struct ServiceSlot {
        void* ptr;
        std::shared_ptr<void> owned;
    };
    struct Timer {
        int id;
        Component* owner;
        std::shared_ptr<Lived::Life> life;
        double due;
        double period;  // < 0: once
        bool nextFrame;
        int64_t frameAdded;
        std::string name;
        std::function<void()> fn;
    };
    struct Running {
        int id;
        Component* owner;
        std::shared_ptr<Lived::Life> life;
        Routine::Handle h;
        int64_t frameWaited;
    };
    struct Posted {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    struct PendingDestroy {
        Ref<Object> object;
        Ref<Component> component;
        double due;
    };

    void runPosted();
    void runStarts();
    void runUpdates(bool late);
    void runTimers();
    void runRoutines();
    void runDestroys();
    bool resume(Running& r);
    void destroyNow(Object* o);
    void destroyNow(Component* c);
    void teardown(Object& o);
    void teardown(Component& c);
    void destroyRoutine(Running& r);
    void unload(std::vector<std::unique_ptr<Object>>& roots);
    std::vector<Ref<Component>> activeComponents() const;

    std::vector<std::function<void()>> inputHandlers_, frameEndHandlers_;
    Options options_;
    Clock clock_;
    Input input_;
    std::vector<std::unique_ptr<Object>> keptRoots_, sceneRoots_, prefabs_;
    std::map<std::string, Object*> prefabByName_;
    std::string sceneName_, pendingScene_;
    std::unordered_map<std::type_index, ServiceSlot> services_;
    std::vector<Component*> toStart_;
    std::vector<Component*> updaters_;
    size_t liveUpdaters_ = 0;
    std::vector<Timer> timers_;
    std::vector<std::unique_ptr<Running>> routines_;
    std::vector<Timer> dueTimers_;  // taken out of timers_ while they run
    std::vector<PendingDestroy> destroys_;
    mutable std::mutex postMutex_;
    std::vector<Posted> posted_;
    uint64_t postSeq_ = 0;
    int lastTimerId_ = 0, lastRoutineId_ = 0, lastInstanceId_ = 0;
    Component* resumingOwner_ = nullptr;
    std::atomic<double> postClock_{0};
    bool paused_ = false, inFrame_ = false;
    World* previous_ = nullptr;
};

}  // namespace eng
