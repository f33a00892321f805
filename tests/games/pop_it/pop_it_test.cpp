// Pop-it played as a child would: sweeps and taps over the board, the reward, the record of pictures
// shown, and picture files that are not what they should be.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/games/play_route.h"

namespace {
using nlohmann::json;

double col_x(int j) {
  return 57.6 + 51.2 * j;
}
double row_y(int i) {
  return 281.6 + 51.2 * i;
}

json down(long f, double x, double y, int device = 0) {
  return {{"frame", f}, {"down", device}, {"x", x}, {"y", y}};
}
json move(long f, double x, double y, int device = 0) {
  return {{"frame", f}, {"move", device}, {"x", x}, {"y", y}};
}
json up(long f, int device = 0) {
  return {{"frame", f}, {"up", device}};
}

class PopIt : public GameTest {
 protected:
  // Into the game; `then` runs from the frame the board takes pops (its frame 0). The run ends `frames`
  // after the script's last wait, where screenshots count from too. Records count from the side panels
  // at rest; `ready` is where the board first took pops.
  GameRecord play(std::vector<json> then, long frames, std::vector<std::pair<long, std::string>> shots = {}) {
    auto route = enter_game("pop_it");
    GameInput in;
    in.wait_for = kPanelsAtRest;
    in.script = route.script;
    in.script.push_back(wait_line(route.entered, "pop_it_ready"));
    in.script.insert(in.script.end(), then.begin(), then.end());
    in.frames = frames;
    in.screenshots = std::move(shots);
    auto r = run(in);
    ready = r.held("pop_it_ready");
    EXPECT_LE(ready, route.entered + 1);
    return r;
  }
  // Every frame a wait for the board ended.
  static std::vector<long> ready_frames(const GameRecord& r) {
    std::vector<long> out;
    for (auto& l : r.log)
      if (l.value("text", "").find("\"pop_it_ready\" holds") != std::string::npos) out.push_back(l["frame"]);
    return out;
  }
  // One finger sweeping every row in 20 px steps from frame `from`; *up_at is its lift.
  static std::vector<json> sweep(long from, long* up_at) {
    std::vector<json> s{down(from, 30, row_y(0))};
    long f = from + 1;
    for (int i = 0; i < 10; ++i)
      for (int k = 0; k <= 27; ++k) s.push_back(move(f++, i % 2 ? 570 - 20 * k : 30 + 20 * k, row_y(i)));
    s.push_back(up(f));
    *up_at = f;
    return s;
  }
  struct Report {
    long frame;
    std::string id, value;
  };
  static std::vector<Report> reports(const GameRecord& r) {
    std::vector<Report> out;
    for (auto& e : r.events) {
      if (e["name"] != "popit") continue;
      auto p = json::parse(e.value("params", "{}"), nullptr, false);
      if (p.is_object())
        for (auto& [k, v] : p.items()) out.push_back({e["frame"], k, v});
    }
    return out;
  }
  static std::string record_without(int unshown) {
    std::string ini = "[popit_orginal_image]\n";
    for (int id = 1; id <= 19; ++id)
      if (id != 13 && id != unshown) ini += "id_popit_" + std::to_string(id) + "=0\n";
    return ini;
  }
  long ready = 0;  // the frame the board first took pops
};

// One sweep pops all hundred bubbles; the board completes on the next frame; nothing pops while the
// drawing is up; then the count carries on into the next picture under its own id.
TEST_F(PopIt, ASweepCompletesTheBoardAndTheCountCarriesOn) {
  long lift = 0;
  auto s = sweep(0, &lift);
  for (int k = 0; k < 3; ++k)
    s.push_back({{"frame", lift + 60 + 10 * k}, {"tap", {{"x", col_x(k)}, {"y", row_y(4)}}}});
  s.push_back(wait_line(lift + 100, "pop_it_ready"));
  for (int k = 0; k < 10; ++k) s.push_back(tap(4 * k, col_x(k), row_y(7)));
  auto r = play(s, 60);
  ASSERT_EQ(r.rc, 0);
  auto pops = r.plays_of("snd_pop");
  ASSERT_EQ(pops.size(), 110u);
  auto win = r.plays_of("snd_pop_win");
  ASSERT_EQ(win.size(), 1u);
  EXPECT_EQ(win[0], pops[99] + 1);
  auto waits = ready_frames(r);
  ASSERT_EQ(waits.size(), 2u);
  const long again = waits[1];
  EXPECT_GT(again, win[0] + 300) << "the drawing holds the board for about 340 frames";
  for (size_t k = 100; k < pops.size(); ++k) EXPECT_GE(pops[k], again);

  auto rep = reports(r);
  ASSERT_EQ(rep.size(), 12u);  // enter, pop_10 ... pop_100, pop_110
  EXPECT_EQ(rep[0].value, "enter");
  for (size_t n = 1; n <= 10; ++n) {
    EXPECT_EQ(rep[n].value, "pop_" + std::to_string(10 * n));
    EXPECT_EQ(rep[n].id, rep[0].id);
  }
  EXPECT_EQ(rep[11].value, "pop_110");
  EXPECT_NE(rep[11].id, rep[0].id) << "the next picture reports under its own id";
  const std::string ini = save_text("popit_setting.ini");
  for (auto& id : {rep[0].id, rep[11].id})
    EXPECT_NE(ini.find("id_popit_" + id + "=\"0\""), std::string::npos) << ini;
}

// Only the first finger down pops; any release stops the following until the next press.
TEST_F(PopIt, OnlyTheFirstFingerPopsAndAReleaseStopsIt) {
  std::vector<json> s{down(0, col_x(0), row_y(0)), down(1, col_x(0), row_y(5), 1)};
  for (int j = 1; j < 10; ++j) s.push_back(move(1 + j, col_x(j), row_y(5), 1));
  s.push_back(move(20, col_x(1), row_y(0)));
  s.push_back(up(21, 1));
  s.push_back(move(22, col_x(2), row_y(0)));
  s.push_back(up(30));
  s.push_back(down(40, col_x(3), row_y(9), 1));
  s.push_back(up(42, 1));
  auto r = play(s, 60);
  EXPECT_EQ(r.plays_of("snd_pop"), (std::vector<long>{ready, ready + 20, ready + 40}));
}

// A touch on the shared corner of four bubbles pops all four at once.
TEST_F(PopIt, ATouchOnACornerPopsFourBubbles) {
  auto r = play({tap(0, (col_x(4) + col_x(5)) / 2, (row_y(2) + row_y(3)) / 2)}, 10);
  EXPECT_EQ(r.plays_of("snd_pop"), std::vector<long>(4, ready));
}

// The record of pictures shown: an unshown one is chosen and marked at once; once all have been shown
// the choice is any of 1-12 and 14-17 and nothing is written.
TEST_F(PopIt, TheShownPictureRecordDecidesThePicture) {
  save_file("popit_setting.ini", record_without(16));
  auto r = play({}, 0);
  auto rep = reports(r);
  ASSERT_FALSE(rep.empty());
  EXPECT_EQ(rep[0].id, "16");
  EXPECT_NE(save_text("popit_setting.ini").find("id_popit_16=\"0\""), std::string::npos);

  std::set<std::string> seen;
  // The shuffle re-seeds from the clock: runs at other times choose otherwise.
  for (int second = 10; second < 22; ++second) {
    reset_save();  // each a first visit, so no rate window comes up over the phone
    save_file("popit_setting.ini", record_without(-1));
    auto route = enter_game("pop_it");
    GameInput in;
    in.wait_for = kPanelsAtRest;
    in.script = route.script;
    in.frames = route.entered + 2;
    in.clock = "2026-12-30T10:00:" + std::to_string(second);
    auto rr = reports(run(in));
    ASSERT_FALSE(rr.empty());
    const int id = std::stoi(rr[0].id);
    EXPECT_TRUE(id >= 1 && id <= 17 && id != 13) << id;
    seen.insert(rr[0].id);
    EXPECT_EQ(save_text("popit_setting.ini"), record_without(-1)) << "a picture shown again is not written";
  }
  EXPECT_GT(seen.size(), 3u) << "the choice is random";
}

// The drawing over a completed board is the picture just popped, not the one the board moves on to.
TEST_F(PopIt, TheRewardShowsThePictureJustCompleted) {
  save_file("popit_setting.ini", record_without(16));
  long lift = 0;
  auto s = sweep(0, &lift);
  const long held = lift + 200;  // opaque, the fireworks long gone
  const auto shot = root / "held.png";
  auto r = play(s, held + 2, {{held, shot.string()}});
  ASSERT_EQ(r.plays_of("snd_pop_win").size(), 1u);
  ASSERT_FALSE(reports(r).empty());
  EXPECT_EQ(reports(r)[0].id, "16");
  // The middle of the screen is the middle of popit_16.png (the moon), more than of any other drawing.
  eng::gfx::Pixels px;
  std::string error;
  ASSERT_TRUE(eng::gfx::load_png(shot.string(), &px, &error)) << error;
  auto likeness = [&](int id) {
    eng::gfx::Pixels d;
    const auto path =
        std::string(DINDOLO_DATA_DIR) + "/asets/pop_it/original_picture/popit_" + std::to_string(id) + ".png";
    if (!eng::gfx::load_png(path, &d, &error)) return -1;
    int same = 0;
    for (int y = d.height / 4; y < d.height * 3 / 4; y += 10)
      for (int x = d.width / 4; x < d.width * 3 / 4; x += 10) {
        const uint8_t* a = px.at(288 - d.width / 2 + x, 512 - d.height / 2 + y);
        const uint8_t* b = d.at(x, y);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) ++same;
      }
    return same;
  };
  const int moon = likeness(16);
  EXPECT_GT(moon, 700) << "of 784 points";
  for (int id = 1; id <= 19; ++id)
    if (id != 13 && id != 16) {
      EXPECT_LT(likeness(id), moon) << id;
    }
}

// A picture file of the wrong shape paints unreadable cells at random, says so in the log, and the
// board still completes with its reward.
TEST_F(PopIt, AMalformedPictureFileGivesRandomColoursAndALogLine) {
  struct Case {
    const char* file;
    const char* at_start;
    const char* at_change;
  } cases[] = {
      {"{not json", "not JSON", "error in stage parse json"},
      {R"([[], [[1, 2, "red", 3.5]], [["row"]], [[-4]], [[99999999]], 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19])",
       "unreadable", "error in clean popit"},
  };
  for (auto& c : cases) {
    // The save area is read before the art tree: a damaged copy there stands in for the shipped file.
    save_file("asets/pop_it/popit_game_pictures.txt", c.file);
    long lift = 0;
    auto s = sweep(0, &lift);
    auto r = play(s, lift + 30);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.logged(c.at_start));
    EXPECT_TRUE(r.logged(c.at_change));
    EXPECT_EQ(r.plays_of("snd_pop").size(), 100u);
    EXPECT_EQ(r.plays_of("snd_pop_win").size(), 1u);
  }
}

// Leaving during the salvo drops the drawing and the fireworks; the picture already chosen stays shown.
TEST_F(PopIt, BackDuringTheSalvoLeavesCleanly) {
  long lift = 0;
  auto s = sweep(0, &lift);
  s.push_back(tap(lift + 20, 62, 952));
  auto r = play(s, lift + 80);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names().back(), "main");
  int zeros = 0;
  const std::string ini = save_text("popit_setting.ini");
  for (size_t p = ini.find("=\"0\""); p != std::string::npos; p = ini.find("=\"0\"", p + 1)) ++zeros;
  EXPECT_EQ(zeros, 2) << "the completed picture and the next one are both recorded";
}

}  // namespace
