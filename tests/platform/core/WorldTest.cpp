// Object lifecycle, activation, destruction and handles.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/WorldLocal.h"
#include "support/TestWorld.h"

using test::Recorder;
using test::TestWorld;

namespace {

class WorldTest : public ::testing::Test {
 protected:
  std::vector<std::string> events;  // outlives the world, whose objects write into it
  TestWorld world;
};

TEST_F(WorldTest, SceneLoadAwakesEveryObjectBeforeAnyStartAndStartsOnceBeforeUpdate) {
  world.register_scene("two", [&](pb::World& w) {
    w.create_object("a")->add<Recorder>(events, "a");
    w.create_object("b")->add<Recorder>(events, "b");
  });
  world.load_scene_now("two");
  // Loading runs awake and enable object by object, with no frame needed; start is left for the
  // first frame.
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));

  world.frames(3);
  EXPECT_EQ(test::count(events, "a:start"), 1);
  EXPECT_EQ(test::count(events, "b:start"), 1);
  EXPECT_EQ(test::count(events, "a:update"), 3);
  // The first frame finishes every start before any update, so "a" may rely in its update on what
  // "b" set up in start.
  EXPECT_LT(test::index_of(events, "b:start"), test::index_of(events, "a:update"));
}

TEST_F(WorldTest, InactiveObjectsGetNoUpdateAndAwakeOnFirstActivation) {
  pb::Object* parent = world.create_object("parent");
  pb::Object* child = world.create_object("child", &parent->transform());
  parent->set_active(false);
  // Added under an inactive parent, the recorder gets no callback yet, not even awake.
  child->add<Recorder>(events, "c");
  world.frames(2);
  EXPECT_TRUE(events.empty()) << "an object under an inactive parent must stay asleep";
  // The child's own flag is untouched by its parent; only the combined state is off.
  EXPECT_TRUE(child->active_self());
  EXPECT_FALSE(child->active_in_hierarchy());

  parent->set_active(true);
  world.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"c:awake", "c:enable", "c:start", "c:update"}));

  events.clear();
  parent->set_active(false);
  world.frames(2);
  // Going inactive calls disable once, and the two frames after it bring no update.
  EXPECT_EQ(events, (std::vector<std::string>{"c:disable"}));
}

TEST_F(WorldTest, PrefabFieldsAreSetBeforeAwakeAndClonesAreNamed) {
  struct Probe : pb::Behaviour {
    int value = 0;
    // -1 would mean that awake never ran, and 0 that it ran before the prefab's function had set
    // the field.
    int seen_in_awake = -1;
    void awake() override { seen_in_awake = value; }
  };
  // The value is assigned after add() returns, so awake has to wait until this whole function is
  // done.
  pb::Prefab prefab{"ball", [](pb::Object& root) { root.add<Probe>()->value = 42; }};
  pb::Object* clone = world.instantiate(prefab, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(clone->name(), "ball(Clone)");
  EXPECT_EQ(clone->get<Probe>()->seen_in_awake, 42);
  EXPECT_EQ(clone->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(WorldTest, DestroyWaitsForTheEndOfTheFrameAndEmptiesHandles) {
  struct SelfDestroyer : pb::Behaviour {
    pb::Handle<pb::Object> seen_after_destroy;
    void update() override {
      // The call comes from inside the object's own update, so deleting the object at once would
      // pull the component away while its code still runs.
      world().destroy(&object());
      seen_after_destroy = &object();
    }
  };
  pb::Object* o = world.create_object("doomed");
  pb::Object* child = world.create_object("child", &o->transform());
  auto* s = o->add<SelfDestroyer>();
  // Only handles may be asked about these objects after the frame; the raw pointers o, child and s
  // dangle by then.
  pb::Handle<pb::Object> handle(o);
  pb::Handle<pb::Object> child_handle(child);
  pb::Handle<SelfDestroyer> component_handle(s);

  world.frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(child_handle) << "children go with their parent";
  EXPECT_FALSE(component_handle);
  EXPECT_EQ(world.object_count(), 0u);
}

TEST_F(WorldTest, DestroyAfterDelayFollowsScaledTime) {
  pb::Object* o = world.create_object("splash");
  pb::Handle<pb::Object> handle(o);
  world.destroy(o, 2.0f);
  world.time().set_time_scale(0.0f);
  // Five seconds at scale 0 add nothing to the 2 s delay. After that 1.9 s leaves the object
  // alive, and 0.2 s more makes 2.1 and ends it.
  world.run_for(5.0);
  EXPECT_TRUE(handle) << "paused: no scaled time passes";
  world.time().set_time_scale(1.0f);
  world.run_for(1.9);
  EXPECT_TRUE(handle);
  world.run_for(0.2);
  EXPECT_FALSE(handle);
}

TEST_F(WorldTest, DelayedCallRunsWhileOwnerIsInactiveButNotAfterItIsDestroyed) {
  int calls = 0;
  pb::Object* o = world.create_object("owner");
  auto* b = o->add<pb::Behaviour>();
  b->invoke_after(1.0f, [&] { ++calls; });
  o->set_active(false);
  // Just past the 1 s delay, so that the call is due although its owner is inactive.
  world.run_for(1.05);
  EXPECT_EQ(calls, 1);

  o->set_active(true);
  b->invoke_after(1.0f, [&] { ++calls; });
  // Adding 100 tells the calls apart in a failed count: 2 would mean that the owner's call
  // outlived it, 101 that the cancelled one ran.
  const pb::InvokeId cancelled = b->invoke_after(0.5f, [&] { calls += 100; });
  b->cancel_invoke(cancelled);
  world.destroy(o);
  world.run_for(2.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(WorldTest, ReparentingKeepsWorldPoseAndFollowsParent) {
  pb::Object* bot = world.create_object("bot");
  bot->transform().set_position({10, 0, 0});
  bot->transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  pb::Object* splash = world.create_object("splash");
  splash->transform().set_position({10, 1, 1});
  // With true the world pose is kept and the local one worked out anew. The parent's quarter turn
  // takes +Z to +X, so the world offset (0, 1, 1) becomes local (-1, 1, 0). Keeping (10, 1, 1) as
  // the local position would put the splash at (11, 1, -10).
  splash->transform().set_parent(&bot->transform(), true);
  EXPECT_NEAR(glm::distance(splash->transform().position(), glm::vec3(10, 1, 1)), 0.0f, 1e-5f);

  // The parent only moves, so the child's world position shifts by the same 10 along X.
  bot->transform().set_position({20, 0, 0});
  EXPECT_NEAR(glm::distance(splash->transform().position(), glm::vec3(20, 1, 1)), 0.0f, 1e-5f);
}

TEST_F(WorldTest, FindObjectOfTypeSearchesActiveObjectsOnly) {
  struct Marker : pb::Behaviour {};
  // The hidden object is made first, so a search in creation order that ignored activity would
  // return its marker instead of null.
  pb::Object* hidden = world.create_object("hidden");
  hidden->add<Marker>();
  hidden->set_active(false);
  EXPECT_EQ(world.find_object_of_type<Marker>(), nullptr);
  pb::Object* shown = world.create_object("shown");
  auto* m = shown->add<Marker>();
  EXPECT_EQ(world.find_object_of_type<Marker>(), m);
  EXPECT_EQ(world.find("shown"), shown);
  EXPECT_EQ(world.find("hidden"), nullptr);
}

// A tree of recorders: P holding C1 (holding G) and C2. Every lifecycle change of the tree calls
// the same callback of each object in one order: parents first, depth first; a destroy disables
// the whole tree before any on_destroy, so a parent's on_disable still finds its children whole.
TEST_F(WorldTest, LifecycleChangesOfATreeCallEachObjectParentsFirst) {
  const auto build = [&](pb::World& w) {
    pb::Object* p = w.create_object("P");
    p->add<Recorder>(events, "P");
    pb::Object* c1 = w.create_object("C1", &p->transform());
    c1->add<Recorder>(events, "C1");
    w.create_object("G", &c1->transform())->add<Recorder>(events, "G");
    w.create_object("C2", &p->transform())->add<Recorder>(events, "C2");
    return p;
  };
  // For "disable" this gives P:disable, C1:disable, G:disable, C2:disable: G comes before C2
  // because a child's own children are visited before its siblings.
  const auto each = [](const char* event) {
    std::vector<std::string> all;
    for (const char* name : {"P", "C1", "G", "C2"}) all.push_back(std::string(name) + ":" + event);
    return all;
  };
  // Takes the first list by value because it appends to it. The second list follows as a block, so
  // a disable and destroy alternating object by object would not match.
  const auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  world.register_scene("tree", [&](pb::World& w) { build(w); });
  world.register_scene("empty", [](pb::World&) {});
  struct Case {
    const char* name;
    // Run only after the tree is loaded. Each action looks P up by name at that moment, since
    // every case loads a new tree and older pointers would dangle.
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"deactivate", [&] { world.find("P")->set_active(false); }, each("disable")},
      {"destroy", [&] { world.destroy(world.find("P")); }, then(each("disable"), each("destroy"))},
      {"scene unload", [&] { world.load_scene_now("empty"); }, then(each("disable"), each("destroy"))},
      // A pool takes its object out of play and hands it out again later.
      {"pool return and reuse",
       [&] {
         pb::Object* p = world.find("P");
         p->set_active(false);
         p->set_active(true);
       },
       then(each("disable"), each("enable"))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    world.load_scene_now("tree");
    world.frames(1);
    // Loading the tree unloads what the case before left and awakes the new objects, and the frame
    // starts them. Those events are dropped so that only the action's own remain.
    events.clear();
    k.act();
    // A destroy is carried out at the end of a frame, so its events need this one.
    world.frames(1);
    // Start and update depend on which objects ran in the frame, not on the change being tested,
    // so they are left out of the comparison.
    std::erase_if(events, [](const std::string& e) { return e.ends_with(":update") || e.ends_with(":start"); });
    EXPECT_EQ(events, k.expected);
  }
}

// Past the sixteen components an object holds inline, the list grows: each component added stays
// its own (the seventeenth once came back freed, and a write through it landed in another
// object's), and each takes part in the lifecycle.
TEST_F(WorldTest, AnObjectTakesAnyNumberOfComponents) {
  struct Counted : pb::Behaviour {
    explicit Counted(std::vector<std::string>& log) : events(log) {}
    std::vector<std::string>& events;
    int value = 0;
    void update() override { events.push_back("update"); }
    void on_destroy() override { events.push_back("destroy"); }
  };
  // 17 is the first count past the inline sixteen; 100 makes the list grow well beyond it.
  for (const int n : {17, 100}) {
    SCOPED_TRACE(n);
    events.clear();
    pb::Object* crowded = world.create_object("crowded");
    std::vector<Counted*> added;
    for (int i = 0; i < n; ++i) added.push_back(crowded->add<Counted>(events));
    pb::Object* other = world.create_object("other");
    Counted* neighbour = other->add<Counted>(events);
    neighbour->value = 1;
    // Writes through every pointer after the neighbour got its 1. If one of them led to the
    // neighbour, that 1 would be gone, and two pointers to one component would fail the check of
    // 1000 + i below.
    for (int i = 0; i < n; ++i) added[static_cast<std::size_t>(i)]->value = 1000 + i;
    EXPECT_EQ(neighbour->value, 1);
    ASSERT_EQ(crowded->components().size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(crowded->components()[static_cast<std::size_t>(i)], added[static_cast<std::size_t>(i)]);
      EXPECT_EQ(added[static_cast<std::size_t>(i)]->value, 1000 + i);
    }
    world.frames(1);
    // One update from each of the n components and one from the neighbour: 18 for n = 17.
    EXPECT_EQ(test::count(events, "update"), n + 1);
    world.destroy(crowded);
    world.destroy(other);
    world.frames(1);
    EXPECT_EQ(test::count(events, "destroy"), n + 1);
  }
}

}  // namespace

namespace {

// Records, in its world's own slot, which world its update ran in.
pb::WorldLocal<std::vector<int>> g_seen;
// With ThreadValue a new world begins with the value its thread holds at that time, and changes it
// on its own from then on.
pb::WorldLocal<int> g_inherited{pb::Inherit::ThreadValue};

// g_seen leads to the current world's list. Were the wrong world current during an update, the
// mark would land in that world's list, followed by -1.
class SeesCurrent : public pb::Behaviour {
 public:
  int mark = 0;
  void update() override {
    g_seen->push_back(mark);
    if (pb::World::current() != &world()) g_seen->push_back(-1);
  }
};

}  // namespace

TEST(WorldLocalTest, WorldsSteppedInTurnKeepTheirOwnValuesAndTheCurrentWorldFollowsTheStep) {
  *g_inherited = 7;  // the thread's value, before either world exists
  // Held by pointer so that it can be destroyed while b lives on.
  auto a = std::make_unique<pb::World>();
  pb::World b;
  a->create_object("a")->add<SeesCurrent>()->mark = 1;
  b.create_object("b")->add<SeesCurrent>()->mark = 2;
  for (int i = 0; i < 2; ++i) {
    a->step(1.0 / 60.0);
    b.step(1.0 / 60.0);
  }
  // Two steps each, taken in turn, leave two marks in a world's own list: no mark of the other
  // world and no -1.
  EXPECT_EQ(g_seen.in(*a), (std::vector<int>{1, 1}));
  EXPECT_EQ(g_seen.in(b), (std::vector<int>{2, 2}));
  // Both worlds' updates wrote only to their own slots, so the thread's list stays empty.
  EXPECT_TRUE(g_seen.thread_value().empty());

  EXPECT_EQ(g_inherited.in(*a), 7) << "a world starts with its thread's value";
  g_inherited.in(*a) = 8;
  // The 8 written into a's slot reaches neither the other world nor the thread.
  EXPECT_EQ(g_inherited.in(b), 7);
  EXPECT_EQ(g_inherited.thread_value(), 7);

  // Making a current first means that its destruction has to hand the place on to b, rather than
  // leave a pointer to a dead world.
  a->make_current();
  a.reset();
  EXPECT_EQ(pb::World::current(), &b) << "the live world is current again once the current one goes";
}
