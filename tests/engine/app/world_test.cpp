/*
 * Checks the life of entities and scenes: the order of callbacks, switching and restarting,
 * timers, queries by kind, destruction during a walk and resting. Most tests start one of two
 * small scenes, run frames and compare the trail that Tracer entities write. The trail and the
 * count of freed entities are globals, so tests clear them just before the part they look at.
 * Scene changes are requests that take effect when a frame ends, so a test has to run a frame
 * before it sees one.
 */
#include "engine/app/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/io/log.h"

namespace {

std::vector<std::string> g_trail;

// Writes every callback it receives as "<tag>:<callback>".
struct Tracer : eng::Entity {
  // Entities placed by a layout carry a short tag such as "A"; those made in code have none and
  // appear under their kind, as in "tracer:timer3@5".
  std::string tag() const { return field<std::string>("tag", std::string(kind())); }
  void note(const std::string& what) { g_trail.push_back(tag() + ":" + what); }
  void on_create() override { note("create"); }
  void on_destroy() override { note("destroy"); }
  void on_app_start() override { note("app_start"); }
  void on_scene_start() override { note("scene_start"); }
  void on_scene_end() override { note("scene_end"); }
  void on_timer(int n) override { note("timer" + std::to_string(n) + "@" + std::to_string(world().frame())); }
  void on_user_event(int n) override { note("user" + std::to_string(n)); }
};
struct Button : Tracer {};
struct RoundButton : Button {};
struct Keeper : Tracer {
  // Set in the constructor, so the flag is already there when the entity is first added to a
  // scene.
  Keeper() { persistent = true; }
};
// Layouts name kinds by these strings, so a kind needs one before a scene can place it.
DINDOLO_KIND(Tracer, "tracer");
DINDOLO_KIND(Button, "button");
DINDOLO_KIND(RoundButton, "round_button");
DINDOLO_KIND(Keeper, "keeper");

eng::SceneLayout layout(std::string name, std::vector<eng::PlacedEntity> placed) {
  eng::SceneLayout l;
  l.name = std::move(name);
  l.entities = std::move(placed);
  return l;
}
// Position and depth are all zero; the tests that use these entities look only at order and tag.
eng::PlacedEntity placed(std::string kind, std::string tag) {
  return {std::move(kind), 0, 0, 0, {{"tag", std::move(tag)}}};
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trail.clear();
    eng::set_log_to_stderr(false);
    // The sink captures this fixture, so TearDown has to remove it before the fixture goes away.
    // The text arrives as a view and is copied into the list.
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
    engine.world().define_scene(layout("main", {placed("keeper", "K"), placed("tracer", "A"), placed("button", "B")}));
    engine.world().define_scene(layout("game", {placed("tracer", "G")}));
  }
  void TearDown() override {
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
  }
  eng::World& world() { return engine.world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.run_frame();
  }

  eng::Engine engine;
  std::vector<std::string> log;
};

TEST_F(WorldTest, EnteringTheFirstSceneRunsCreateThenAppStartThenStepsThenSceneStart) {
  world().add_creation_step("main", [](eng::World&) { g_trail.push_back("step"); });
  // Entering the scene happens inside start, before any frame. Each stage runs for all entities
  // before the next begins, so a creation step can count on everything placed being there.
  ASSERT_TRUE(engine.start("main"));
  const std::vector<std::string> want{"K:create",      "A:create",      "B:create",      "K:app_start",
                                      "A:app_start",   "B:app_start",   "step",          "K:scene_start",
                                      "A:scene_start", "B:scene_start"};
  EXPECT_EQ(g_trail, want);
}

TEST_F(WorldTest, SwitchTakesEffectAtTheEndOfTheFrameAndKeepsPersistentEntities) {
  engine.start("main");
  frames(2);
  g_trail.clear();
  const long asked_in = engine.frame();
  world().go_to("game");
  EXPECT_EQ(world().scene_name(), "main") << "nothing changes before the frame ends";
  g_trail.push_back("frame ran");
  frames(1);
  // The keeper hears the end of one scene and the start of the next but is not created again. A
  // and B get scene_end and no destroy.
  const std::vector<std::string> want{"frame ran",     "K:scene_end",   "A:scene_end",  "B:scene_end",
                                      "G:create",      "K:scene_start", "G:scene_start"};
  EXPECT_EQ(g_trail, want) << "no app start on a later scene, no destroy for scene removal";
  EXPECT_EQ(world().scene_name(), "game");
  EXPECT_EQ(engine.frame(), asked_in + 1);
  EXPECT_EQ(world().count<Keeper>(), 1);
  // A query counts derived kinds too: the keeper and G.
  EXPECT_EQ(world().count<Tracer>(), 2);

  // Coming back re-creates the scene, but the application-wide keeper is not placed twice.
  world().go_to("main");
  frames(1);
  EXPECT_EQ(world().count<Keeper>(), 1);
  EXPECT_EQ(world().count<Button>(), 1);
}

TEST_F(WorldTest, SwitchToAMissingSceneIsLoggedAndChangesNothing) {
  engine.start("main");
  const auto before = world().count();
  world().go_to("nowhere");
  // A switch is tried when a frame ends, so the refusal is logged only after a frame has run.
  frames(2);
  EXPECT_EQ(world().scene_name(), "main");
  EXPECT_EQ(world().count(), before);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("nowhere"), std::string::npos);
}

TEST_F(WorldTest, RestartAppEndsEveryEntityAndStartsANewRun) {
  int run_starts = 0;
  world().add_run_start([&](eng::World&) { ++run_starts; });
  engine.start("main");
  // Leaves the first scene, so that being back in "main" afterwards is the work of the restart.
  world().go_to("game");
  frames(1);
  Keeper* old_keeper = world().first<Keeper>();
  // The id is kept because the pointer is no longer valid once the restart has freed the keeper.
  const eng::EntityId old_id = old_keeper->id();
  g_trail.clear();
  world().restart_app();
  frames(1);
  // Run-start callbacks run for the first start as well as for the restart, which makes two.
  EXPECT_EQ(run_starts, 2);
  EXPECT_EQ(world().run_count(), 2);
  EXPECT_EQ(world().scene_name(), "main");
  EXPECT_EQ(world().find(old_id), nullptr) << "persistent entities end with the run";
  EXPECT_EQ(world().count<Keeper>(), 1);
  EXPECT_EQ(g_trail.front(), "K:scene_end");
  EXPECT_NE(std::find(g_trail.begin(), g_trail.end(), "A:app_start"), g_trail.end());
}

// The first scene sends the child elsewhere while it is built (a language still to choose): the
// application start belongs to the scene the child meets when it comes back.
struct Leaver : Tracer {
  void on_create() override {
    Tracer::on_create();
    world().pass_app_start_to("main");
    // The frame number is below zero only while the first scene is being built. Together with the
    // run count this sends the child away once; on the way back the entity stays.
    if (world().run_count() == 1 && world().frame() < 0) world().go_to("game");
  }
};
DINDOLO_KIND(Leaver, "leaver");

TEST_F(WorldTest, TheApplicationStartCanWaitForTheNextEntryOfTheScene) {
  // Defining a scene again under the same name replaces the one from SetUp.
  world().define_scene(layout("main", {placed("keeper", "K"), placed("leaver", "L")}));
  engine.start("main");
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "L:app_start"), 0);
  // The switch asked for while the scene was built is carried out at the end of this first frame.
  frames(1);
  EXPECT_EQ(world().scene_name(), "game");
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "G:app_start"), 0) << "not on the scene between";
  world().go_to("main");
  frames(1);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "L:app_start"), 1);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "K:app_start"), 1) << "application-wide ones too";
  // Asked outside the first scene's building it changes nothing: later entries have no app start.
  g_trail.clear();
  world().go_to("game");
  frames(1);
  world().go_to("main");
  frames(1);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "L:app_start"), 0);
}

TEST_F(WorldTest, RestartSceneReCreatesItWithoutAppStart) {
  engine.start("main");
  g_trail.clear();
  world().restart_scene();
  frames(1);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "A:create"), 1);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "A:app_start"), 0);
  // The keeper stayed, while A and B were made anew: three again, not four.
  EXPECT_EQ(world().count<Tracer>(), 3);
}

TEST_F(WorldTest, TimerSetToNDuringFrameFFiresDuringFramePlusN) {
  engine.start("game");
  auto& t = world().create<Tracer>(0, 0);
  struct Case {
    int n;
    long fires;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{30, 30}}) {
    g_trail.clear();
    const long f = engine.frame();
    t.set_timer(3, c.n);
    EXPECT_EQ(t.timer(3), c.n);
    // Runs frames f to f + n + 1, one more than the timer needs, so a timer that fired twice in a
    // row would show as a second entry.
    frames(c.n + 2);
    ASSERT_EQ(g_trail.size(), 1u) << "n=" << c.n;
    EXPECT_EQ(g_trail[0], "tracer:timer3@" + std::to_string(f + c.fires));
  }
  // Zero and any negative count are meant to stop a timer; both are tried on one that has already
  // run for a frame, and it then reads -1.
  for (int cancel : {0, -1}) {
    g_trail.clear();
    t.set_timer(5, 3);
    frames(1);
    t.set_timer(5, cancel);
    frames(5);
    EXPECT_TRUE(g_trail.empty()) << "cancel with " << cancel;
    EXPECT_EQ(t.timer(5), -1);
  }
}

struct Rearm : eng::Entity {
  std::vector<long> fired;
  void on_create() override { set_timer(0, 1); }
  void on_timer(int) override {
    fired.push_back(world().frame());
    // Checked after the entry is added, so it arms again after the first and second firing and
    // stops after the third.
    if (fired.size() < 3) set_timer(0, 2);
  }
};

TEST_F(WorldTest, TimerSetInCreateOfTheFirstSceneFiresInFrameNAndRearmsFromItsCallback) {
  world().define_scene(layout("t", {}));
  world().add_creation_step("t", [](eng::World& w) { w.create<Rearm>(0, 0); });
  engine.start("t");
  frames(8);
  // Set to 1 before frame 0, it fires in frame 0, then every second frame. Eight frames would also
  // show a fourth firing in frame 6.
  EXPECT_EQ(world().first<Rearm>()->fired, (std::vector<long>{0, 2, 4}));
}

TEST_F(WorldTest, SecondsBecomeFramesRoundedUp) {
  // 0.15 has no exact binary form, yet 0.15 * 60 must give 9 and not be rounded up to 10.
  EXPECT_EQ(eng::seconds_to_frames(0.15), 9);
  EXPECT_EQ(eng::seconds_to_frames(1), 60);
  EXPECT_EQ(eng::seconds_to_frames(2.5), 150);
  // 0.6 of a frame becomes a whole one, so a short wait never turns into a count of zero, which
  // would switch the timer off.
  EXPECT_EQ(eng::seconds_to_frames(0.01), 1);
}

TEST_F(WorldTest, UserEventsRunAtOnce) {
  engine.start("game");
  auto& t = world().create<Tracer>(0, 0);
  g_trail.clear();
  t.raise(15);
  EXPECT_EQ(g_trail, (std::vector<std::string>{"tracer:user15"}));
  // 15 is the highest event number that is passed on; 16 is dropped without a callback.
  t.raise(16);
  EXPECT_EQ(g_trail.size(), 1u);
}

TEST_F(WorldTest, QueriesSeeDerivedKindsInCreationOrder) {
  engine.start("game");
  auto& b = world().create<Button>(0, 0);
  auto& r = world().create<RoundButton>(0, 0);
  std::vector<eng::Entity*> seen;
  world().each<Button>([&](Button& e) { seen.push_back(&e); });
  EXPECT_EQ(seen, (std::vector<eng::Entity*>{&b, &r}));
  EXPECT_EQ(world().count<Button>(), 2);
  EXPECT_EQ(world().count<RoundButton>(), 1);
  EXPECT_EQ(world().count<Tracer>(), 3);
  EXPECT_EQ(world().first<Button>(), &b);
  EXPECT_FALSE(world().exists<Keeper>());
  EXPECT_EQ(r.kind(), "round_button");
  // Looking up an id also checks the kind: b exists but is no RoundButton, while r is found as a
  // Button because it derives from it.
  EXPECT_EQ(world().find<RoundButton>(b.id()), nullptr);
  EXPECT_EQ(world().find<Button>(r.id()), &r);
}

TEST_F(WorldTest, DestroyDuringIterationIsSafeAndSkipsTheDestroyed) {
  engine.start("game");
  std::vector<Button*> made;
  // x holds the index, so the visited list tells which buttons the walk reached.
  for (int i = 0; i < 6; ++i) made.push_back(&world().create<Button>(i, 0));
  std::vector<double> visited;
  world().each<Button>([&](Button& e) {
    visited.push_back(e.x);
    if (e.x == 1) {
      made[2]->destroy();  // a later one: must not be visited
      e.destroy();         // itself: still safe to touch until the walk ends
      EXPECT_FALSE(e.alive());
    }
    if (e.x == 3) world().create<Button>(99, 0);  // made during the walk: not visited now
  });
  EXPECT_EQ(visited, (std::vector<double>{0, 1, 3, 4, 5}));
  // Six made, two destroyed, one added during the walk.
  EXPECT_EQ(world().count<Button>(), 5);
  EXPECT_EQ(std::count(g_trail.begin(), g_trail.end(), "button:destroy"), 2);
}

TEST_F(WorldTest, DrawOrderIsLargerDepthFirstAndTiesInCreationOrder) {
  engine.start("game");
  // Removes G, which the scene placed, so the order holds only the entities made below.
  world().destroy_all<Tracer>();
  auto& a = world().create<Tracer>(0, 0, 10);
  auto& b = world().create<Tracer>(0, 0, -5);
  auto& c = world().create<Tracer>(0, 0, 10);
  auto& d = world().create<Tracer>(0, 0, 100);
  auto& hidden = world().create<Tracer>(0, 0, 0);
  hidden.visible = false;
  // d has the largest depth and comes first, a and c tie at 10 and keep the order they were made
  // in, b is last. The invisible one is left out.
  EXPECT_EQ(world().draw_order(), (std::vector<eng::Entity*>{&d, &a, &c, &b}));
}

TEST(LayoutTest, ParsesPlacedEntitiesAndRefusesBadShapes) {
  auto doc = nlohmann::json::parse(R"({"name":"main","width":576,"height":1024,
    "entities":[{"kind":"dialer","x":10,"y":20,"depth":-5,"fields":{"a":1}}]})");
  std::string error;
  auto l = eng::parse_layout(doc, &error);
  ASSERT_TRUE(l) << error;
  ASSERT_EQ(l->entities.size(), 1u);
  EXPECT_EQ(l->entities[0].kind, "dialer");
  EXPECT_EQ(l->entities[0].depth, -5);
  EXPECT_EQ(l->entities[0].fields["a"], 1);

  // Each text is valid JSON and fails only in its shape: not an object, a width that is text or
  // zero, no kind, x as text, a camera of three numbers.
  for (const char* bad : {R"([])", R"({"width":"wide"})", R"({"width":0})", R"({"entities":[{"x":1}]})",
                          R"({"entities":[{"kind":"a","x":"1"}]})", R"({"views":[{"camera":[0,0,1]}]})"}) {
    // Emptied each time, so a message found below must come from this case.
    error.clear();
    EXPECT_FALSE(eng::parse_layout(nlohmann::json::parse(bad), &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace

// Destroys itself in the callback named by `when`, then does what a kind might do next (walk the
// world, make a successor, read its own fields) and notes whether its memory was still its own.
int g_freed = 0;
struct SelfDestroyer : eng::Entity {
  std::string when, name = "still here";
  std::vector<std::string> seen;
  ~SelfDestroyer() override { ++g_freed; }
  void on_create() override { set_timer(0, 1); }
  void act(const std::string& callback) {
    // `when` is still empty during on_create and is filled in by the test later. The alive check
    // stops an entity that is already destroyed from acting again.
    if (callback != when || !alive()) return;
    destroy();
    // A walk inside the callback could be taken as a chance to free what is destroyed; this entity
    // must survive it.
    world().for_all([](eng::Entity&) {});
    world().create<Tracer>(x, y);
    // Reads the entity's own string after destroy. The expected note ends in freed=0 and alive=0:
    // dead to the world, but its memory is still there.
    g_trail.push_back(callback + ":" + name + ":freed=" + std::to_string(g_freed) + ":alive=" +
                      std::to_string(alive()));
  }
  void on_async(const eng::AsyncEvent&) override { act("async"); }
  void on_begin_step() override { act("begin_step"); }
  void on_timer(int) override { act("timer"); }
  void on_step() override { act("step"); }
  void on_end_step() override { act("end_step"); }
  void on_animation_end(int) override { act("animation_end"); }
  void on_draw() override { act("draw"); }
  void on_user_event(int) override { act("user_event"); }
};

TEST_F(WorldTest, AnEntityDestroyedInAnyCallbackLivesUntilTheCallbackReturns) {
  // "hook" stands for the touch poller: it calls an entity straight from a frame hook, outside any walk.
  engine.add_hook(eng::Phase::before_begin_step, [this] {
    // A complete, empty walk comes first, so the raise below happens after a walk has ended and
    // not inside one.
    world().each<SelfDestroyer>([](SelfDestroyer&) {});
    if (auto* e = world().first<SelfDestroyer>(); e && e->when == "user_event") e->raise(0);
  });
  // Without an event in each frame on_async would not be called.
  engine.add_async_poller([this] { engine.post_async({"ping", nlohmann::json::object()}); });
  engine.start("game");
  for (const std::string when : {"hook", "async", "begin_step", "timer", "step", "end_step", "animation_end", "draw"}) {
    SCOPED_TRACE(when);
    g_trail.clear();
    g_freed = 0;
    auto& e = world().create<SelfDestroyer>(0, 0);
    e.when = when == "hook" ? "user_event" : when;
    const std::string callback = e.when;  // read before the frames that free it
    const eng::EntityId id = e.id();
    if (when == "animation_end") {
      // Without a screen no image has frames, so the animation phase is run with a one-frame count.
      e.image = eng::Art::image(eng::gfx::ImageId{0, 1});
      e.image_speed = 1;
      // One image frame at speed 1 is over after a single step, so on_animation_end is called in
      // this one run.
      world().run_animation([](const eng::Entity&) { return 1; });
    } else {
      // A timer set in on_create fires a frame later than the other callbacks.
      for (int f = 0; f < 3 && g_trail.size() < 2; ++f) engine.run_frame();
    }
    // The first entry is the successor's "tracer:create", the second the note written by act. A
    // second run of the callback would add more.
    ASSERT_EQ(g_trail.size(), 2u) << "the callback ran once and made its successor";
    EXPECT_EQ(g_trail[1], callback + ":still here:freed=0:alive=0");
    EXPECT_EQ(world().find<SelfDestroyer>(id), nullptr);
    engine.run_frame();
    EXPECT_EQ(g_freed, 1) << "freed at the next safe point of the frame";
  }
}

TEST_F(WorldTest, ADestroyOutsideEveryWalkWaitsForTheNextPhase) {
  engine.start("game");
  g_freed = 0;
  auto& e = world().create<SelfDestroyer>(0, 0);
  e.when = "user_event";
  e.raise(0);  // as the touch poller calls a tap: no walk around it
  EXPECT_EQ(g_freed, 0);
  EXPECT_EQ(world().count<SelfDestroyer>(), 0);
  // Does by hand what a frame does at its next phase: the entity already counted as gone, and now
  // its memory is released.
  world().collect();
  EXPECT_EQ(g_freed, 1);
}

// A modal window rests everything else: no step, timer or draw, and timers keep the frames they had left.
struct Ticker : Tracer {
  int steps = 0;
  void on_step() override { ++steps; }
};
DINDOLO_KIND(Ticker, "ticker");

TEST_F(WorldTest, RestingEntitiesSkipTheFrameAndTheirTimersResumeWhereTheyStopped) {
  engine.start("main");
  auto& modal = world().create<Ticker>(0, 0);
  auto& sleeper = world().create<Ticker>(0, 0);
  auto* keeper = world().first<Keeper>();
  sleeper.set_timer(2, 10);
  frames(4);  // six frames left on the timer
  // Acts on the entities present at this moment, apart from the modal and persistent ones.
  world().rest_others(modal);
  EXPECT_TRUE(sleeper.resting());
  EXPECT_FALSE(modal.resting());
  EXPECT_FALSE(keeper->resting()) << "application-wide entities stay awake";
  auto& later = world().create<Ticker>(0, 0);
  EXPECT_FALSE(later.resting()) << "made after the rest: the modal's own buttons";
  // Creating the later entity wrote to the trail; cleared here, it stays empty unless a timer
  // fires during the rest.
  g_trail.clear();
  const auto order = world().draw_order();
  EXPECT_EQ(std::count(order.begin(), order.end(), &sleeper), 0);
  const int slept_steps = sleeper.steps;
  frames(20);
  EXPECT_EQ(sleeper.steps, slept_steps);
  // Both tickers had made the same four steps before the rest, so the sleeper's count serves as
  // the base for the modal's.
  EXPECT_EQ(modal.steps, slept_steps + 20);
  // The message is built only when the check fails, so front() is not called on an empty trail.
  EXPECT_TRUE(g_trail.empty()) << g_trail.front();

  world().wake_all();
  const long woke = engine.frame();
  frames(8);
  ASSERT_EQ(g_trail.size(), 1u);
  // Of the ten frames set, four had passed before the rest, and the twenty frames of sleep do not
  // count. The timer fires six frames after waking, within the eight that were run.
  EXPECT_EQ(g_trail[0], "ticker:timer2@" + std::to_string(woke + 6));
  EXPECT_FALSE(world().anything_resting());
}
