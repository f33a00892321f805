/*
 * Runs a headless engine one frame at a time and compares what a frame did with what its input
 * script asked for. A test usually loads script text, starts the scene "main", adds a Probe and
 * calls run_frame; the Probe then holds one entry per frame, so the index into its list is the
 * frame number. Order and delivery are checked through strings gathered in a list instead. The
 * script must be in place before the frame it names. Two tests need no running engine: one draws
 * an empty picture on a real screen, the other only feeds the parser.
 */
#include "engine/app/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/gfx_screen.h"
#include "engine/gfx/png.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace {

// Shared by the Phases entity and the hooks of the same test, so their order relative to each
// other shows. It outlives a test, which is why SetUp empties it.
std::vector<std::string> g_calls;

struct Phases : eng::Entity {
  void on_create() override { set_timer(0, 1); }
  void on_async(const eng::AsyncEvent& ev) override {
    g_calls.push_back("async:" + ev.type + ":" + ev.data.value("v", ""));
  }
  void on_begin_step() override { g_calls.push_back("begin"); }
  void on_timer(int) override {
    g_calls.push_back("timer");
    // A timer fires once for each time it is set; without this line only the first frame would
    // have a timer entry.
    set_timer(0, 1);
  }
  void on_step() override { g_calls.push_back("step"); }
  void on_end_step() override { g_calls.push_back("end"); }
  void on_draw() override { g_calls.push_back("draw"); }
  void on_draw_overlay() override { g_calls.push_back("overlay"); }
};

// Remembers what the touch devices and keys showed in the frame it ran.
struct Probe : eng::Entity {
  struct Seen {
    long frame;
    bool pressed, released, held;
    double x, y;
    bool back, space, paused;
  };
  std::vector<Seen> seen;
  // Input is sampled at begin step, after the script lines of that frame have been applied. Only
  // device 0 is noted; other devices have to be read from the engine's input.
  void on_begin_step() override {
    auto& in = engine().input();
    seen.push_back({world().frame(), in.pressed(0), in.released(0), in.held(0), in.x(0), in.y(0),
                    in.back_pressed(), in.key_held(eng::Key::space), in.paused()});
  }
};

class LoopTest : public ::testing::Test {
 protected:
  // The scene is empty, so the entities in it are just those a test adds.
  void SetUp() override {
    g_calls.clear();
    eng::set_log_to_stderr(false);
    eng::SceneLayout l;
    l.name = "main";
    engine.world().define_scene(l);
  }
  // The log switch is process-wide and would stay off for tests that run after this one.
  void TearDown() override { eng::set_log_to_stderr(true); }
  // Called while the engine member is still being constructed, so it must not touch the engine.
  // The fixed seed makes random draws repeat.
  eng::Options headless() {
    eng::Options o;
    o.headless = true;
    o.frames = 10;
    o.seed = 7;
    return o;
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // without the script.
  void load(const std::string& text) {
    std::string error;
    auto s = eng::Script::parse(text, &error);
    ASSERT_TRUE(s) << error;
    engine.set_script(std::move(*s));
  }
  eng::Engine engine{headless()};
};

TEST_F(LoopTest, OneFrameRunsItsPhasesInOrder) {
  // Built with the scene, so its one-frame timer falls in the first frame.
  engine.world().add_creation_step("main", [](eng::World& w) { w.create<Phases>(0, 0); });
  engine.start("main");
  engine.add_hook(eng::Phase::before_begin_step, [] { g_calls.push_back("poller"); });
  engine.add_hook(eng::Phase::frame_end, [] { g_calls.push_back("frame_end"); });
  // An event posted by a poller is delivered in the same frame, ahead of the begin-step hooks,
  // hence "async:http:1" comes first.
  engine.add_async_poller([this] { engine.post_async({"http", {{"v", "1"}}}); });
  engine.run_frame();
  const std::vector<std::string> want{"async:http:1", "poller", "begin",   "timer",    "step",
                                      "end",          "draw",   "overlay", "frame_end"};
  EXPECT_EQ(g_calls, want);
}

TEST_F(LoopTest, ScriptPointsReachTheGameExactlyAndEdgesLastOneFrame) {
  // The fractions 100.25, 600.5 and 120.125 have exact binary forms, so the checks can compare
  // doubles with plain equality.
  load(R"({"frame":1,"down":0,"x":100.25,"y":600.5}
{"frame":2,"move":0,"x":120.125,"y":601}
{"frame":3,"up":0}
{"frame":5,"down":0,"x":7,"y":8}
{"frame":5,"up":0}
{"frame":6,"key":"back"}
{"frame":6,"key":"space","hold":2}
{"frame":7,"pause":true}
)");
  engine.resize_display(1080, 2340);  // window pixels must not round script points
  engine.start("main");
  // Created after the start but before the first frame runs, so entry 0 belongs to frame 0 and the
  // nine frames fill entries 0 to 8.
  auto& p = engine.world().create<Probe>(0, 0);
  for (int i = 0; i < 9; ++i) engine.run_frame();
  ASSERT_EQ(p.seen.size(), 9u);
  auto at = [&](int f) { return p.seen[static_cast<size_t>(f)]; };
  EXPECT_TRUE(at(1).pressed && at(1).held && !at(1).released);
  EXPECT_EQ(at(1).x, 100.25);
  EXPECT_EQ(at(1).y, 600.5);
  EXPECT_FALSE(at(2).pressed);
  EXPECT_EQ(at(2).x, 120.125);
  EXPECT_TRUE(at(3).released && !at(3).held);
  EXPECT_EQ(at(3).x, 120.125) << "up without a point keeps the last position";
  EXPECT_FALSE(at(4).released);
  EXPECT_TRUE(at(5).pressed && at(5).released) << "a press and release in one frame are both seen";
  EXPECT_TRUE(at(6).back);
  EXPECT_FALSE(at(7).back);
  EXPECT_TRUE(at(6).space && at(7).space && !at(8).space) << "hold 2 frames";
  // Unlike a key or a press, a pause has no length: it stays on in frame 8 although only frame 7
  // has a line for it.
  EXPECT_TRUE(at(7).paused && at(8).paused && !at(6).paused);
}

TEST_F(LoopTest, PointsThatKeepToEdgesOfTheViewMoveWithThem) {
  // Written for a view equal to the 576 x 1024 scene; this view reaches 100 further left, 124 further
  // right, 50 higher and 26 lower.
  load(R"({"frame":1,"tap":{"x":62,"y":952,"keep":"bottom_left"}}
{"frame":4,"down":0,"x":500,"y":100,"keep":"right"}
{"frame":5,"move":0,"x":10,"y":20,"keep":"top"}
{"frame":6,"up":0,"x":1,"y":2,"keep":"top_right"}
{"frame":7,"tap":{"x":5,"y":6}})");
  engine.start("main");
  // The edges are left -100, top -50, right -100 + 800 = 700 and bottom -50 + 1100 = 1050. Against
  // 576 x 1024 the right edge moves by +124 and the bottom by +26.
  engine.world().view(0).camera = {-100, -50, 800, 1100};
  auto& p = engine.world().create<Probe>(0, 0);
  for (int i = 0; i < 8; ++i) engine.run_frame();
  ASSERT_EQ(p.seen.size(), 8u);
  auto at = [&](int f) { return p.seen[static_cast<size_t>(f)]; };
  EXPECT_TRUE(at(1).pressed);
  // x is 62 - 100 = -38 and y is 952 + 26 = 978.
  EXPECT_EQ(std::pair(at(1).x, at(1).y), std::pair(-38.0, 978.0))
      << "62 right of the left edge, 72 above the bottom";
  EXPECT_TRUE(at(3).released);
  EXPECT_EQ(std::pair(at(3).x, at(3).y), std::pair(-38.0, 978.0))
      << "the release of a tap keeps to the same edges";
  // Only the named edge shifts a point: 500 + 124 = 624 across, while y stays 100.
  EXPECT_EQ(std::pair(at(4).x, at(4).y), std::pair(624.0, 100.0));
  EXPECT_EQ(std::pair(at(5).x, at(5).y), std::pair(10.0, -30.0));
  // A corner shifts both ways: 1 + 124 = 125 and 2 - 50 = -48.
  EXPECT_EQ(std::pair(at(6).x, at(6).y), std::pair(125.0, -48.0));
  EXPECT_EQ(std::pair(at(7).x, at(7).y), std::pair(5.0, 6.0))
      << "a point with no edges stays where it is written";
}

TEST_F(LoopTest, TapIsDownThenUpAfterItsHold) {
  // The first tap names no hold and gets two frames: down in 2, up in 4. With hold 0 the second
  // goes down and up within frame 2, on its own device, so the two taps do not disturb each other.
  load(R"({"frame":2,"tap":{"x":10,"y":20}}
{"frame":2,"tap":{"x":30,"y":40,"device":3,"hold":0}})");
  engine.start("main");
  auto& p = engine.world().create<Probe>(0, 0);
  for (int i = 0; i < 6; ++i) engine.run_frame();
  EXPECT_TRUE(p.seen[2].pressed);
  EXPECT_TRUE(p.seen[3].held);
  EXPECT_TRUE(p.seen[4].released);
  // The last position outlives the release, so it can still be read frames later.
  EXPECT_EQ(engine.input().x(3), 30);
  EXPECT_FALSE(engine.input().held(3));
}

TEST_F(LoopTest, NotificationLinesReachTheHookInTheirFramesAsyncPhase) {
  load(R"({"frame":3,"notification":{"type":"get_notification","status":1,"data":"7"}}
{"frame":4,"network":false})");
  std::vector<std::string> got;
  engine.on_script_notification([&](const nlohmann::json& n) {
    // The frame number is taken inside the hook, so "3:7" means data "7" arrived while frame 3 was
    // running.
    got.push_back(std::to_string(engine.frame()) + ":" + n.value("data", ""));
  });
  engine.on_script_network(
      [&](bool on) { got.push_back(std::to_string(engine.frame()) + (on ? ":on" : ":off")); });
  engine.start("main");
  for (int i = 0; i < 6; ++i) engine.run_frame();
  EXPECT_EQ(got, (std::vector<std::string>{"3:7", "4:off"}));
  // The switch lasts: frame 5 has run since the line in frame 4 and the network is still off.
  EXPECT_FALSE(engine.network_on());
}

TEST_F(LoopTest, ScenesAreRecordedWithTheirFirstFrame) {
  std::vector<nlohmann::json> scenes;
  eng::records::set_sink(eng::records::Channel::Scenes,
                         [&](const nlohmann::json& r) { scenes.push_back(r); });
  eng::SceneLayout g;
  g.name = "game";
  engine.world().define_scene(g);
  engine.start("main");
  engine.run_frame();
  engine.run_frame();
  // Frames 0 and 1 have run. Frame 2 still plays "main" and switches at its end, so the first
  // frame of "game" is 3.
  engine.world().go_to("game");
  engine.run_frame();
  // The sink holds a reference to the local list, so it is removed before the first ASSERT that
  // could leave the test early.
  eng::records::clear_sinks();
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0], (nlohmann::json{{"frame", 0}, {"scene", "main"}}));
  EXPECT_EQ(scenes[1], (nlohmann::json{{"frame", 3}, {"scene", "game"}}));
}

TEST_F(LoopTest, StateCarriesFrameSceneAndTheGamesRecord) {
  engine.set_state_dumper([] { return nlohmann::json{{"snd_mode", 2}, {"numb", "-1"}}; });
  engine.start("main");
  for (int i = 0; i < 4; ++i) engine.run_frame();
  const auto s = engine.state();
  // Frames 0 to 3 have run; the state gives the number of the frame that comes next.
  EXPECT_EQ(s["frame"], 4);
  EXPECT_EQ(s["scene"], "main");
  EXPECT_EQ(s["global"]["numb"], "-1");
}

TEST_F(LoopTest, AppRestartReseedsTheGeneratorAsAProcessStartWould) {
  engine.start("main");
  const auto first = engine.random().irandom(0, 1'000'000);
  // Moves the generator on by one more draw, so an equal number at the end can't come from merely
  // continuing the sequence.
  engine.random().irandom(0, 5);
  engine.world().restart_app();
  // The restart is only a request until a frame ends, so one frame has to run before the new draw.
  engine.run_frame();
  EXPECT_EQ(engine.random().irandom(0, 1'000'000), first);
}

TEST_F(LoopTest, AWaitAnchorsTheLinesAfterItToTheFirstFrameItsConditionHoldsAndEndStopsTheRun) {
  // Holds from the start of frame 4 on: the state the frames before left behind decides it.
  long ready_from = 4;
  engine.add_condition("ready", [&] { return engine.frame() >= ready_from; });
  // With the wait met in frame 4, the down lands on 4 + 0, the up on 4 + 2 = 6, and the end on 4 +
  // 4 = 8. The tap before the wait still counts from frame 0.
  load(R"({"frame":1,"tap":{"x":1,"y":1}}
{"frame":2,"wait":"ready"}
{"frame":0,"down":0,"x":5,"y":6}
{"frame":2,"up":0}
{"frame":0,"wait":"ready"}
{"frame":4,"end":true})");
  engine.start("main");
  auto& p = engine.world().create<Probe>(0, 0);
  // The limit of 20 keeps the test from running forever should the end line not be reached.
  for (int i = 0; i < 20 && !engine.quit_requested(); ++i) engine.run_frame();
  EXPECT_TRUE(p.seen[1].pressed);
  EXPECT_TRUE(p.seen[4].pressed && p.seen[4].x == 5) << "the first line after the wait lands on frame 4";
  EXPECT_TRUE(p.seen[6].released);
  // The second wait holds at once (frame 4), so its part ends before frame 4 + 4.
  EXPECT_EQ(engine.frames_run(), 8);
  EXPECT_TRUE(engine.quit_requested());
  EXPECT_TRUE(engine.open_script_waits().empty());
}

TEST_F(LoopTest, AWaitThatNeverHoldsStaysOpenAndItsLinesNeverApply) {
  engine.add_condition("never", [] { return false; });
  load(R"({"frame":0,"wait":"never"}
{"frame":0,"down":0,"x":5,"y":6})");
  engine.start("main");
  auto& p = engine.world().create<Probe>(0, 0);
  for (int i = 0; i < 5; ++i) engine.run_frame();
  for (auto& seen : p.seen) EXPECT_FALSE(seen.pressed);
  ASSERT_EQ(engine.open_script_waits().size(), 1u);
  // An open wait is reported by its line in the script text, counted from 1.
  EXPECT_EQ(engine.open_script_waits()[0].line, 1);
}

TEST_F(LoopTest, TheBackdropShowsWhereNothingIsDrawn) {
  eng::Options o = headless();
  o.display_w = 40;
  o.display_h = 30;
  o.backdrop = 0xFF00FF;
  std::string error;
  auto screen = eng::GfxScreen::open(o, &error);
  ASSERT_TRUE(screen) << error;
  const auto shot = (std::filesystem::temp_directory_path() / "dindolo_backdrop_shot.png").string();
  // Nothing is drawn between the two calls, so each pixel has to come from the backdrop.
  screen->begin_frame();
  screen->end_draw();
  ASSERT_TRUE(screen->save_screenshot(shot));
  eng::gfx::Pixels px;
  ASSERT_TRUE(eng::gfx::load_png(shot, &px, &error)) << error;
  // The pixels are already in memory; removing the file here means a failed check below leaves
  // nothing behind.
  std::filesystem::remove(shot);
  ASSERT_EQ(px.width * px.height, 1200);
  // Each pixel takes four bytes. Red and blue must be full and green zero, while alpha is not
  // looked at; each match adds 1, up to 40 * 30 = 1200.
  int magenta = 0;
  for (size_t i = 0; i < px.rgba.size(); i += 4)
    magenta += px.rgba[i] == 255 && px.rgba[i + 1] == 0 && px.rgba[i + 2] == 255;
  EXPECT_EQ(magenta, 1200);
}

TEST(ScriptTest, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c : {
           Case{"{\"frame\":1,\"down\":0,\"x\":1,\"y\":2}\nnot json", "line 2:"},
           Case{"\n\n{\"down\":0,\"x\":1,\"y\":2}", "line 3:"},
           Case{"{\"frame\":-1,\"up\":0}", "line 1:"},
           Case{"{\"frame\":1.5,\"up\":0}", "line 1:"},
           Case{"{\"frame\":1,\"down\":5,\"x\":1,\"y\":2}", "line 1:"},
           Case{"{\"frame\":1,\"down\":0,\"x\":1}", "line 1:"},
           Case{"{\"frame\":1,\"down\":0,\"up\":0,\"x\":1,\"y\":1}", "line 1:"},
           Case{"{\"frame\":1,\"key\":\"volume\"}", "line 1:"},
           Case{"{\"frame\":1,\"jump\":true}", "line 1:"},
           Case{"{\"frame\":1,\"tap\":{\"x\":1,\"y\":2,\"hold\":-2}}", "line 1:"},
           Case{"{\"frame\":1,\"pause\":\"yes\"}", "line 1:"},
           Case{"{\"frame\":1,\"display\":[0,10]}", "line 1:"},
           Case{"{\"frame\":1,\"up\":0,\"devcie\":1}", "line 1:"},
           Case{"[1,2]", "line 1:"},
           Case{"{\"frame\":1,\"wait\":\"\"}", "line 1:"},
           Case{"{\"frame\":1,\"wait\":3}", "line 1:"},
           Case{"{\"frame\":1,\"end\":false}", "line 1:"},
           Case{"{\"frame\":1,\"tap\":{\"x\":1,\"y\":2,\"keep\":\"middle\"}}", "line 1:"},
           Case{"{\"frame\":1,\"tap\":{\"x\":1,\"y\":2,\"keep\":\"left_bottom\"}}", "line 1:"},
           Case{"{\"frame\":1,\"tap\":{\"x\":1,\"y\":2,\"keep\":\"bottom_\"}}", "line 1:"},
           Case{"{\"frame\":1,\"down\":0,\"x\":1,\"y\":2,\"keep\":1}", "line 1:"},
           Case{"{\"frame\":1,\"up\":0,\"keep\":\"left\"}", "line 1:"},
       }) {
    std::string error;
    EXPECT_FALSE(eng::Script::parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
  }
}

}  // namespace
