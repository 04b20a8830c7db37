/*
 * Pins down when a component's callbacks run, and how objects are ordered, addressed and found.
 * Recorders append "label.Callback" to one shared list and count their updates, so a test acts on
 * the world, runs frames and compares the list with the exact sequence expected. Some callbacks
 * come inside the call that causes them, while Start, Update and destruction wait for a frame;
 * that is why the list is often compared before a frame as well as after it.
 */
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "probe.hpp"

using namespace eng;
using probe::calls;
using probe::Recorder;

namespace {

// The call list and the log live outside the fixture and would carry entries from one test into
// the next, so both are emptied here. The world needs no reset: gtest builds a new fixture for
// each test.
struct LifecycleTest : ::testing::Test {
    World world;
    void SetUp() override {
        calls().clear();
        Log::clear();
        Log::setEcho(false);
    }
    // On an inactive object the label is in place before the first callback, so even Awake is
    // recorded under it.
    Recorder* add(Object* o, const char* label) {
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
};

TEST_F(LifecycleTest, CallsComeInEngineOrder) {
    Object* o = world.createObject("A");
    // Awake and OnEnable run inside AddComponent; the label is set after, so they read "r".
    Recorder* r = add(o, "a");
    EXPECT_EQ(calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    calls().clear();
    world.frame(0.1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.Start"}));
    EXPECT_EQ(r->updates, 1);  // Start, then the first Update in the same frame
    calls().clear();
    o->SetActive(false);
    world.frame(0.1);
    EXPECT_EQ(r->updates, 1);
    o->SetActive(true);
    // Both calls come inside SetActive, without a frame in between, and showing the object again
    // does not repeat Awake.
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    calls().clear();
    world.Destroy(o);
    EXPECT_TRUE(calls().empty());  // at the end of the frame
    Ref<Object> ref(o);
    world.frame(0.1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, InactiveObjectsWaitForTheirFirstShow) {
    Object* parent = world.createObject("P");
    parent->SetActive(false);
    Object* child = world.createObject("C", parent);
    Recorder* r = add(child, "c");
    EXPECT_TRUE(calls().empty());
    world.frame(0.1);
    EXPECT_TRUE(calls().empty());
    parent->SetActive(true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    world.frame(0.1);
    EXPECT_EQ(r->updates, 1);
    // A disabled component gets Awake but not OnEnable or Start; enabling gives both.
    calls().clear();
    Object* d = world.createObject("D");
    auto* rd = d->AddComponent<Recorder>();
    // AddComponent has already run Awake and OnEnable under the default label, so this adds
    // r.OnDisable. No frame has passed yet, so Start is still owed and comes after the component
    // is enabled again, under the new label.
    rd->setEnabled(false);
    world.frame(0.1);
    EXPECT_EQ(rd->updates, 0);
    rd->label = "d";
    rd->setEnabled(true);
    world.frame(0.1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "d.OnEnable", "d.Start"}));
    EXPECT_EQ(rd->updates, 1);
}

TEST_F(LifecycleTest, PauseAndResumeReachShownComponents) {
    Object* a = world.createObject("A");
    add(a, "a");
    Object* b = world.createObject("B");
    add(b, "b");
    // Hidden before the list is cleared, so that b's own OnDisable stays out of the comparison
    // below.
    b->SetActive(false);
    calls().clear();
    world.pause();
    double before = world.clock().realtime;
    // The 30 seconds spent away go to realtime alone; time is still 0 because no frame has run.
    world.resume(30);
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.Pause", "a.Resume"}));
    EXPECT_DOUBLE_EQ(world.clock().realtime, before + 30);
    EXPECT_DOUBLE_EQ(world.clock().time, 0);  // game time does not run in the background
}

TEST_F(LifecycleTest, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        Ref<Object> missing;
        // Nothing assigns missing, so going through it throws on the first update.
        void Update() override { missing->name = "x"; }
        static void describe(Describe<Thrower>&) {}
    };
    Object* o = world.createObject("T");
    o->AddComponent<Thrower>();
    Recorder* r = add(world.createObject("R"), "r");
    world.frame(0.1);
    EXPECT_EQ(r->updates, 1);
    // Relies on the log being emptied in SetUp; an error left by an earlier test would match too.
    EXPECT_TRUE(Log::mentions("NullReferenceException", LogLevel::Error));
}

TEST_F(LifecycleTest, SiblingOrderAndPaths) {
    Object* root = world.createObject("Root");
    Object* a = world.createObject("Item", root);
    Object* b = world.createObject("Item", root);
    Object* c = world.createObject("Other", root);
    // The index counts from zero among siblings of the same name, so the second Item is [1], while
    // Other, alone with its name, gets none.
    EXPECT_EQ(b->path(), "/Root/Item[1]");
    EXPECT_EQ(world.find("/Root/Item[1]"), b);
    EXPECT_EQ(world.find("Root/Other"), c);
    // The order goes from a, b, c to b, c, a; index 0 then brings back a, b, c, and moving c first
    // gives c, a, b.
    a->SetAsLastSibling();
    EXPECT_EQ(root->children(), (std::vector<Object*>{b, c, a}));
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    a->SetSiblingIndex(0);
    EXPECT_EQ(root->child(0), a);
    c->SetAsFirstSibling();
    EXPECT_EQ(root->children(), (std::vector<Object*>{c, a, b}));
    // Moving to another parent keeps the subtree and follows the new parent's shown state.
    Object* hidden = world.createObject("Hidden");
    hidden->SetActive(false);
    c->setParent(hidden);
    // c itself was never switched off; it is the hidden parent that makes it inactive in the
    // hierarchy.
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(c->path(), "/Hidden/Other");
    EXPECT_EQ(root->childCount(), 2u);
}

TEST_F(LifecycleTest, FindsByTagAndType) {
    Object* root = world.createObject("Root");
    Object* a = world.createObject("A", root);
    a->tag = "House";
    Object* b = world.createObject("B", root);
    b->tag = "House";
    add(a, "a");
    add(b, "b");
    // With b hidden, the tag search and the plain child search find a alone. Passing true takes in
    // inactive objects, which brings the count back to 2.
    b->SetActive(false);
    EXPECT_EQ(world.FindWithTag("House"), a);
    EXPECT_EQ(world.FindGameObjectsWithTag("House").size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 2u);
}

}  // namespace
