/*
 * Checks how a world copies an object tree and how references behave once their target is
 * destroyed. Recorder fields serve as the payload: plain values must arrive in the copy, and
 * references must either follow the copy or stay where they point. Destruction is only requested
 * at first and carried out by a later frame, so the tests run frames before they expect null.
 */
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "probe.hpp"

using namespace eng;
using probe::Recorder;

TEST(Clone, CopiesValuesAndRepointsInnerReferences) {
    World world;
    Object* outside = world.createObject("Outside");
    Object* tmpl = world.createObject("House");
    Object* part = world.createObject("Part", tmpl);
    auto* r = tmpl->AddComponent<Recorder>();
    auto* pr = part->AddComponent<Recorder>();
    r->label = "house";
    r->counter = 7;
    r->numbers = {1, 2, 3};
    r->buddy = part;        // inside: must follow the copy
    r->other = pr;          // a component inside
    pr->buddy = outside;    // outside: stays
    tmpl->SetActive(true);
    // Off in the template, so that finding the copied part off shows the flag was carried over.
    part->SetActive(false);

    Object* holder = world.createObject("Holder");
    Object* copy = world.Instantiate(*tmpl, holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "House(Clone)");
    EXPECT_EQ(copy->parent(), holder);
    auto* cr = copy->GetComponent<Recorder>();
    ASSERT_NE(cr, r);
    EXPECT_EQ(cr->label, "house");
    EXPECT_EQ(cr->counter, 7);
    EXPECT_EQ(cr->numbers, (std::vector<int>{1, 2, 3}));
    Object* copiedPart = copy->Find("Part");
    ASSERT_NE(copiedPart, nullptr);
    EXPECT_EQ(copiedPart->name, "Part");  // only the root is renamed
    EXPECT_FALSE(copiedPart->activeSelf());
    EXPECT_EQ(cr->buddy.get(), copiedPart);
    EXPECT_EQ(cr->other.get(), copiedPart->GetComponent<Recorder>());
    EXPECT_EQ(copiedPart->GetComponent<Recorder>()->buddy.get(), outside);
    // The copy is independent of its template.
    cr->numbers.push_back(4);
    EXPECT_EQ(r->numbers.size(), 3u);
}

TEST(Clone, DestroyedTargetsReadNull) {
    World world;
    Object* a = world.createObject("A");
    auto* r = a->AddComponent<Recorder>();
    Object* b = world.createObject("B");
    auto* rb = b->AddComponent<Recorder>();
    r->buddy = b;
    r->other = rb;
    // r->other points at b's component, not at b, so it shows that an object takes its components
    // with it.
    world.Destroy(b);
    EXPECT_TRUE(r->buddy);  // still there until the frame ends
    world.frame(0.1);
    EXPECT_FALSE(r->buddy);
    EXPECT_FALSE(r->other);
    EXPECT_THROW(r->other->Bump(), NullReference);
    // A destroyed component alone also reads null; its object stays.
    auto* extra = a->AddComponent<Recorder>();
    Ref<Recorder> ref(extra);
    world.Destroy(extra);
    world.frame(0.1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(a->components().size(), 1u);
}

TEST(Clone, DelayedDestroyWaitsForGameTime) {
    World world;
    Object* a = world.createObject("A");
    Ref<Object> ref(a);
    world.Destroy(a, 1.0);
    // Nine steps reach about 0.9, short of the 1.0 delay. One more might not be enough, as ten
    // additions of 0.1 in double give 0.9999999999999999, so two follow.
    for (int i = 0; i < 9; ++i) world.frame(0.1);
    EXPECT_TRUE(ref);
    world.frame(0.1);
    world.frame(0.1);
    EXPECT_FALSE(ref);
}
