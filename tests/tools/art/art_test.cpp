// Checks the generated art tree and the art generator itself.
#include <gtest/gtest.h>
#include <spng.h>
#include <nlohmann/json.hpp>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gfx/png.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Root of the generated tree, set at compile time. Manifest paths are relative to it, and
// tool_path() looks for a borrowed generator under its parent directory.
const fs::path kData = DINDOLO_DATA_DIR;

// A file that cannot be opened gives an empty string, not an error. Callers notice later: JSON
// parses to a non-object, decode() reports ok == false and a text search finds nothing. Binary
// mode keeps the bytes exact for PNG decoding and for comparing runs.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held, which the cache test uses to edit a recipe in place. The
// temporary stream closes at the end of the statement, so the text is on disk before the generator
// starts.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Four bytes per pixel in row order without padding, so pixel (x, y) starts at (y * width + x) *
// 4. Check ok before reading rgba: a picture with a good header but broken data still has its
// width and height set.
struct Png {
  bool ok = false;
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// The context reads straight from `bytes`, so that string has to live until spng_ctx_free(). A
// missing file arrives as an empty buffer and fails at the header, which leaves the default Png.
Png decode(const fs::path& p) {
  Png png;
  const std::string bytes = read_file(p);
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  size_t size = 0;
  // The buffer size follows from the header, so the header is read first. A strip of two 80 x 80
  // frames needs 160 * 80 * 4 = 51200 bytes.
  if (spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    png.rgba.resize(size);
    // Asking for RGBA8 converts any colour type, so the pixel checks below can index every picture
    // the same way.
    png.ok = spng_decode_image(ctx, png.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    png.width = ihdr.width;
    png.height = ihdr.height;
  }
  spng_ctx_free(ctx);
  return png;
}

// Width and height are those of one frame. Frames stand side by side in the PNG, so the strip is
// width * frames wide and height tall.
struct Row {
  int width = 0, height = 0, frames = 0;
  double xorigin = 0, yorigin = 0;
};

// Keyed by path relative to the tree. A missing manifest gives an empty map, so the tests have to
// check that there were rows before trusting a loop over them. Fields are split at any whitespace,
// so a path must not contain spaces.
std::map<std::string, Row> manifest() {
  std::map<std::string, Row> rows;
  std::istringstream in(read_file(kData / "art_manifest.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string path;
    Row r;
    ls >> path >> r.width >> r.height >> r.frames >> r.xorigin >> r.yorigin;
    rows[path] = r;
  }
  return rows;
}

// The generator binary: this build's, or the one of the tree whose assets a sanitizer build borrows.
fs::path tool_path() {
  // This build's own generator wins over the borrowed one. The empty path returned when neither
  // exists is what the ArtTool tests assert on before they run anything.
  for (const fs::path& p : {fs::path(DINDOLO_BINARY_DIR) / "tools/art/dindolo_art",
                            kData.parent_path() / "tools/art/dindolo_art"}) {
    if (fs::exists(p)) return p;
  }
  return {};
}

// An exit_code of -1 means the command did not end with a normal exit. It also differs from 0, so
// a test that expects a failure has to look at the message in err as well.
struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// The emoji SVG set fetched beside the generator (by this build or the one whose assets it borrows).
fs::path emoji_set() {
  // Climbs from <build>/tools/art/dindolo_art through tools/art and tools to <build>, so the set
  // always comes from the same tree as the generator that was picked.
  return tool_path().parent_path().parent_path().parent_path() / "emoji_svg";
}

// Runs the generator through the shell and waits for it. The logs go beside the output directory
// (out1.stdout next to out1), not into it, so all_files() does not count them as generated files.
// The directory that holds `out` must already exist, because the shell opens the logs before the
// tool starts.
RunResult run_tool(const fs::path& recipes, const fs::path& out, const fs::path& cache, int jobs) {
  const fs::path log_out = out.string() + ".stdout", log_err = out.string() + ".stderr";
  // The single quotes keep a path with spaces as one argument, so the paths themselves must not
  // contain a single quote.
  std::string cmd = "'" + tool_path().string() + "' --recipes '" + recipes.string() + "' --out '" +
                    out.string() + "' --jobs " + std::to_string(jobs) + " --emoji-svg '" +
                    emoji_set().string() + "'";
  // An empty cache path leaves the option out, so the run works without a cache.
  if (!cache.empty()) cmd += " --cache '" + cache.string() + "'";
  cmd += " >'" + log_out.string() + "' 2>'" + log_err.string() + "'";
  RunResult r;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
  // 256. WEXITSTATUS has a meaning only when WIFEXITED holds.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(log_out);
  r.err = read_file(log_err);
  return r;
}

// A scratch directory that lives as long as the object. ASSERT_* leaves a test by returning, so
// the destructor also cleans up after a failed one. Keep one object per directory, since a copy
// would delete it when it goes out of scope. temp_directory_path() honours TMPDIR, which the test
// environment points at the build tree.
class TempDir {
 public:
  TempDir() {
    // The process id keeps test programs that run at the same time apart, and the counter does the
    // same for several directories in one process.
    path_ = fs::temp_directory_path() /
            ("dindolo_art_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    // An earlier process with the same id may have been stopped before its cleanup, and its
    // leftovers would spoil file counts and cache results.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Maps each regular file's path, relative to root, to its full contents. Relative keys let two
// trees in different directories be compared entry by entry.
std::map<std::string, std::string> all_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path());
  }
  return files;
}

// A small recipe set touching every kind of drawing: shapes, emoji stickers, text, loops, defs, a skeleton.
const char* kFixture = R"({
  "tables": {"pets": [{"e": "🐶", "c": "sky"}, {"e": "🐱", "c": "bubblegum"}]},
  "defs": {"disc": [{"type": "circle", "cx": 40, "cy": 40, "r": 34, "fill": "${c}", "gloss": 0.3}]},
  "images": [
    {"name": "spr_pets", "out": "sprites/spr_pets.png", "size": [80, 80], "frames": {"table": "pets"},
     "layers": [{"type": "use", "def": "disc", "with": {"c": "${c}"}},
                {"type": "emoji", "text": "${e}", "cx": 40, "cy": 40, "size": 44, "border": 4}]},
    {"for": {"n": ["1", "2"]}, "name": "key_${n}", "out": "asets/keys/key_${n}.png", "size": [90, 60],
     "layers": [{"type": "rect", "x": 5, "y": 5, "w": 80, "h": 48, "fill": "tangerine"},
                {"type": "text", "text": "${n}", "cx": 45, "cy": 29, "size": 34, "fill": "cream"},
                {"type": "star", "cx": 75, "cy": 14, "r": 10, "fill": "sunflower"}]}
  ],
  "skeletons": [
    {"name": "card", "dir": "asets/cards", "duration": 2,
     "parts": [{"name": "paper", "size": [120, 90], "x": 0, "y": 0,
                "layers": [{"type": "rect", "x": 4, "y": 4, "w": 112, "h": 82, "fill": "cream"}]},
               {"name": "pet", "size": [60, 60], "x": 0, "y": -5, "parent": "paper",
                "motion": {"wave": 8, "period": 1, "pivot": [0, 20]},
                "layers": [{"type": "emoji", "text": "🐶", "cx": 30, "cy": 30, "size": 44}]}]}
  ]
})";

}  // namespace

// Images the game asks for by name or path, with the frame counts the game relies on.
TEST(ArtTree, EveryExpectedImageExistsWithItsFrames) {
  struct Expect {
    std::string path;
    int frames;
  };
  std::vector<Expect> expected = {
      {"sprites/spr_bg.png", 3},
      {"sprites/spr_small_face.png", 20},
      {"sprites/spr_mode.png", 7},
      {"sprites/spr_font.png", 10},
      {"fonts/font0.png", 32},
      {"sprites/spr_close_.png", 20},
      {"sprites/spr_sms.png", 4},
      {"sprites/spr_back.png", 1},
      {"sprites/spr_dialer.png", 1},
      {"sprites/spr_btn_mode.png", 1},
      {"sprites/spr_btn_call.png", 1},
      {"sprites/spr_btn_dance.png", 1},
      {"sprites/spr_btn_play.png", 1},
      {"sprites/spr_signal.png", 4},
      {"sprites/spr_bat.png", 5},
      {"sprites/spr_clock.png", 1},
      {"sprites/spr_panel.png", 1},
      {"sprites/spr_helper.png", 1},
      {"sprites/spr_pick.png", 3},
      {"sprites/spr_btn_hang.png", 1},
      {"sprites/spr_list_item.png", 20},
      {"sprites/spr_phone.png", 1},
      {"sprites/spr_button_back.png", 1},
      {"asets/game_icons/spr_hamster_menu_btn.png", 1},
      {"asets/postcards/spr_envelope_closed.png", 1},
      {"asets/postcards/spr_envelope_open.png", 1},
      {"asets/postcards/spr_envelope_front.png", 1},
      {"asets/dialer/spr_grey.png", 1},
      {"asets/dialer/spr_btn_quartet_9_1.png", 1},
      {"asets/dialer/10.png", 1},
      {"sprites/spr_flags.png", 20},
      {"sprites/spr_app_icon.png", 1},
      {"sprites/spr_phone_book.png", 1},
      {"sprites/spr_ch_lang.png", 20},
      {"sprites/spr_bar.png", 2},
      {"sprites/spr_baner.png", 2},
      {"sprites/spr_banner_no.png", 1},
      {"sprites/spr_outline.png", 1},
      {"sprites/spr_no_wifi.png", 1},
      {"sprites/spr_dl.png", 1},
      {"sprites/spr_sel.png", 1},
      {"sprites/spr_checker.png", 1},
      {"sprites/spr_captcha_close.png", 1},
      {"sprites/spr_new_flag.png", 1},
      {"asets/game_icons/spr_frame_menu.png", 1},
      {"asets/game_icons/spr_neon_menu_frame.png", 1},
  };
  for (int i = 0; i < 6; ++i)
    expected.push_back({"asets/game_icons/spr_game_btn_" + std::to_string(i) + ".png", 1});
  for (int i = 0; i < 8; ++i)
    expected.push_back({"asets/game_icons/spr_dance_btn_" + std::to_string(i) + ".png", 1});
  // Seven modes with ten digits each add 70 buttons. The name spr_btn_quartet_9_1 in the list
  // above does not fit this pattern, so it is listed by hand.
  for (const char* mode : {"notes", "animals", "number", "color", "shapes", "diff_sounds", "quartet"}) {
    for (int i = 0; i < 10; ++i)
      expected.push_back({"asets/dialer/spr_btn_" + std::string(mode) + "_" + std::to_string(i) + ".png", 1});
  }
  for (int i = 0; i < 9; ++i)
    expected.push_back({"asets/dialer/instrument_" + std::to_string(i) + ".png", 1});
  for (int id = 0; id < 20; ++id)
    expected.push_back({"asets/big_faces/spr_big_face_" + std::to_string(id) + ".png", 1});

  // Each expected path is checked twice: its frame count against the manifest, then the size of
  // the decoded strip against the manifest's frame size.
  const auto rows = manifest();
  ASSERT_FALSE(rows.empty()) << "no manifest in " << kData;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.path);
    auto it = rows.find(e.path);
    // This has to be an ASSERT, because the iterator is dereferenced on the next line.
    ASSERT_NE(it, rows.end()) << "missing from the manifest";
    EXPECT_EQ(it->second.frames, e.frames);
    Png png = decode(kData / e.path);
    ASSERT_TRUE(png.ok) << "does not decode";
    // Multiplies by the expected frame count, not the manifest's, so the picture itself has to
    // hold that many frames.
    EXPECT_EQ(png.width, static_cast<unsigned>(it->second.width * e.frames));
    EXPECT_EQ(png.height, static_cast<unsigned>(it->second.height));
  }
}

// Every generated image fits a phone's textures, and the game's own decoder reads the fallback.
TEST(ArtTree, EveryImageStaysWithin4096PixelsASideAndTheFallbackLoads) {
  const auto rows = manifest();
  ASSERT_FALSE(rows.empty()) << "no manifest in " << kData;
  for (const auto& [path, row] : rows) {
    // The limit applies to the whole strip: 13 frames of 300 pixels make 3900 and fit, 14 make
    // 4200 and do not.
    EXPECT_LE(row.width * row.frames, 4096) << path;
    EXPECT_LE(row.height, 4096) << path;
  }
  eng::gfx::Pixels fallback;
  std::string error;
  ASSERT_TRUE(eng::gfx::load_png((kData / "sprites/spr_close_.png").string(), &fallback, &error)) << error;
  // The 20 is the frame count that EveryExpectedImageExistsWithItsFrames demands for this strip.
  // at() throws if the row is missing, which gtest reports as a failure.
  EXPECT_EQ(fallback.width, rows.at("sprites/spr_close_.png").width * 20);
}

TEST(ArtTree, SidecarsMatchTheManifestAndFramesAreNotBlank) {
  const auto rows = manifest();
  int sprites = 0;
  for (const auto& [path, row] : rows) {
    // rfind(prefix, 0) can match at the very start only, so this keeps the PNG files directly
    // under the sprites/ prefix and skips the rest of the manifest.
    if (path.rfind("sprites/", 0) != 0 || path.size() < 4 || path.substr(path.size() - 4) != ".png") continue;
    // A built-in skeleton's atlas page: the JSON beside it is the skeleton, not a sidecar.
    if (std::filesystem::exists(kData / (path.substr(0, path.size() - 4) + ".atlas"))) continue;
    SCOPED_TRACE(path);
    ++sprites;
    // With exceptions off, a missing or broken sidecar parses to a discarded value. That is not an
    // object, so it ends in the assertion below with a readable message.
    const json meta =
        json::parse(read_file(kData / (path.substr(0, path.size() - 4) + ".json")), nullptr, false);
    ASSERT_TRUE(meta.is_object()) << "sidecar missing or not JSON";
    // The -1 defaults make a missing key show up. A default of 0 would agree with a row whose
    // origin is 0.
    EXPECT_EQ(meta.value("frames", -1), row.frames);
    EXPECT_DOUBLE_EQ(meta.value("xorigin", -1.0), row.xorigin);
    EXPECT_DOUBLE_EQ(meta.value("yorigin", -1.0), row.yorigin);
    // Every frame of a strip holds something visible (the clock's tap area is faint on purpose).
    Png png = decode(kData / path);
    ASSERT_TRUE(png.ok);
    // Frame f covers columns f * width up to but not including (f + 1) * width: for 80-pixel
    // frames, frame 1 is columns 80 to 159. Byte 3 of a pixel is its alpha, and any value above 0
    // counts as visible, so the scan stops at the first such pixel.
    for (int f = 0; f < row.frames; ++f) {
      bool visible = false;
      for (unsigned y = 0; y < png.height && !visible; ++y) {
        for (int x = f * row.width; x < (f + 1) * row.width && !visible; ++x) {
          visible = png.rgba[(static_cast<size_t>(y) * png.width + x) * 4 + 3] > 0;
        }
      }
      EXPECT_TRUE(visible) << "frame " << f << " is empty";
    }
  }
  // Without this, a missing manifest would run the loop zero times and the test would pass.
  EXPECT_GT(sprites, 0);
}

// The emoji artwork's licence and attribution travel with the pictures drawn from it.
TEST(ArtTree, TheEmojiSetsLicenceAndAttributionShip) {
  // A missing file reads as empty text, so the searches below also prove that the files exist.
  const std::string attribution = read_file(kData / "licenses/emoji.md");
  EXPECT_NE(attribution.find("Noto Emoji"), std::string::npos);
  EXPECT_NE(attribution.find("Apache License, Version 2.0"), std::string::npos);
  EXPECT_NE(read_file(kData / "licenses/Apache-2.0.txt").find("Apache License"), std::string::npos);
}

// The defaults differ from the expected values (an empty string, 0, false), so an absent key fails
// just like a wrong one.
TEST(ArtTree, FontSidecarNamesItsFirstCharacter) {
  const json meta = json::parse(read_file(kData / "fonts/font0.json"), nullptr, false);
  ASSERT_TRUE(meta.is_object());
  EXPECT_EQ(meta.value("first", ""), " ");
  EXPECT_EQ(meta.value("frames", 0), 32);
  EXPECT_TRUE(meta.value("proportional", false));
}

// The two runs differ in thread count and in having a cache. The cache directory is new, so both
// draw everything, and any dependence on scheduling or on storing to the cache shows up as a byte
// difference.
TEST(ArtTool, SameRecipesGiveSameBytesWhateverTheThreadsAndCache) {
  ASSERT_FALSE(tool_path().empty()) << "dindolo_art not built";
  TempDir dir;
  write_file(dir.path() / "recipes/fixture.json", kFixture);
  RunResult a = run_tool(dir.path() / "recipes", dir.path() / "out1", dir.path() / "cache1", 1);
  RunResult b = run_tool(dir.path() / "recipes", dir.path() / "out2", "", 4);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  auto f1 = all_files(dir.path() / "out1"), f2 = all_files(dir.path() / "out2");
  // The strip with its sidecar (2), two keys (2), the skeleton's JSON, atlas and page (3) and the
  // manifest (1) make 8. Together with the names below, the count shows that nothing else was
  // written.
  EXPECT_EQ(f1.size(), 8u);
  for (const char* p :
       {"sprites/spr_pets.png", "sprites/spr_pets.json", "asets/keys/key_1.png", "asets/keys/key_2.png",
        "asets/cards/card.json", "asets/cards/card.atlas", "asets/cards/card.png", "art_manifest.tsv"}) {
    EXPECT_TRUE(f1.count(p)) << p;
  }
  for (const auto& [path, bytes] : f1) {
    // Checked before f2[path], since operator[] on a map would quietly insert an empty entry for a
    // missing file.
    ASSERT_TRUE(f2.count(path)) << path;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files' binary contents on a
    // mismatch.
    EXPECT_TRUE(bytes == f2[path]) << path << " differs between runs";
  }
}

TEST(ArtTool, CacheRedrawsOnlyChangedRecipesAndRemovesStaleOutputs) {
  ASSERT_FALSE(tool_path().empty());
  TempDir dir;
  const fs::path recipes = dir.path() / "recipes", out = dir.path() / "out", cache = dir.path() / "cache";
  write_file(recipes / "fixture.json", kFixture);
  // The first run fills the cache and the output tree that the next two runs are measured against.
  ASSERT_EQ(run_tool(recipes, out, cache, 2).exit_code, 0);
  const std::string before = read_file(out / "asets/keys/key_1.png");

  RunResult again = run_tool(recipes, out, cache, 2);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  // The unit counted is a whole image or skeleton, not a frame or a part: spr_pets, key_1, key_2
  // and card make 4. Zero files written means that outputs already up to date are left alone.
  EXPECT_NE(again.out.find("0 drawn, 4 from cache, 0 files written"), std::string::npos) << again.out;

  // Change one key's colour and drop the other key: one image is redrawn, the dropped file goes away.
  std::string changed = kFixture;
  // The counts 10 and 11 are the lengths of the text being replaced, quotes included, and must
  // change with it. If the fixture no longer holds the text, find() returns npos and replace()
  // throws.
  changed.replace(changed.find("[\"1\", \"2\"]"), 10, "[\"1\"]");
  changed.replace(changed.find("\"tangerine\""), 11, "\"teal\"");
  write_file(recipes / "fixture.json", changed);
  RunResult third = run_tool(recipes, out, cache, 2);
  ASSERT_EQ(third.exit_code, 0) << third.err;
  // Dropping key_2 leaves three units: key_1 is drawn again in its new colour, while spr_pets and
  // card come from the cache although the recipe file they share has changed.
  EXPECT_NE(third.out.find("1 drawn, 2 from cache"), std::string::npos) << third.out;
  EXPECT_NE(read_file(out / "asets/keys/key_1.png"), before);
  EXPECT_FALSE(fs::exists(out / "asets/keys/key_2.png"));
}

TEST(ArtTool, MalformedRecipesFailWithAMessageNamingTheRecipe) {
  ASSERT_FALSE(tool_path().empty());
  // `what` labels a failure in the test log. `message` is a part of the expected error text,
  // matched anywhere in stderr.
  struct Case {
    const char* what;
    std::string recipe;
    std::string message;
  };
  // Opens one image and leaves it unclosed, so that a case can add just the keys it is about and
  // then close the brackets. Cases that need another name, size or kind of recipe spell out the
  // whole document.
  const std::string head = R"({"images": [{"name": "spr_x", "out": "sprites/spr_x.png", "size": [40, 40], )";
  const std::vector<Case> cases = {
      {"broken JSON", "{\"images\": [", "broken.json: not valid JSON"},
      {"missing size", R"({"images": [{"name": "spr_x", "out": "sprites/spr_x.png", "layers": []}]})",
       "broken.json: image spr_x: \"size\" must be [width, height]"},
      {"unknown layer", head + R"("layers": [{"type": "blob"}]}]})",
       "image spr_x frame 0 layer 0 (blob): unknown layer type"},
      {"misspelt key", head + R"("layers": [{"type": "circle", "cx": 1, "cy": 1, "radius": 3}]}]})",
       "unknown key \"radius\""},
      {"bad colour", head + R"("layers": [{"type": "circle", "cx": 1, "cy": 1, "r": 3, "fill": "mauve"}]}]})",
       "\"fill\" is not a colour: \"mauve\""},
      {"unknown variable",
       head + R"("layers": [{"type": "text", "text": "${nope}", "cx": 1, "cy": 1, "size": 9}]}]})",
       "unknown variable ${nope}"},
      {"path escaping the tree",
       R"({"images": [{"name": "spr_x", "out": "../../evil.png", "size": [4, 4], "layers": []}]})",
       "\"out\" must be a relative .png path inside the tree"},
      {"missing glyph",
       head + R"("layers": [{"type": "emoji", "text": "\u0378", "cx": 20, "cy": 20, "size": 20}]}]})",
       "no emoji glyph"},
      {"bad skeleton motion",
       R"({"skeletons": [{"name": "c", "dir": "asets/c", "duration": 2, "parts": [{"name": "p",
        "size": [8, 8], "x": 0, "y": 0, "motion": {"wave": 5, "period": 0.7}, "layers": []}]}]})",
       "the motion's period must divide the animation's duration"},
      {"a sharp set the game never looks for", head + R"("densities": [3], "layers": []}]})",
       "\"densities\" can only hold 2"},
      {"strip wider than phones take",
       R"({"images": [{"name": "spr_x", "out": "sprites/spr_x.png", "size": [300, 40],
        "frames": {"count": 14}, "layers": []}]})",
       "14 frames of 300 x 40 exceed 4096 px a side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path() / "recipes/broken.json", c.recipe);
    RunResult r = run_tool(dir.path() / "recipes", dir.path() / "out", dir.path() / "cache", 2);
    // A nonzero exit alone could come from a tool that failed to start, so the next checks want
    // the recipe file and the exact complaint in stderr.
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("broken.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out/sprites/spr_x.png"));
    // From <dir>/out, the path ../../evil.png leads to the parent of the scratch directory, so
    // that is where a file that got out of the tree would appear.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil.png"));
  }
}

// The message senders' postcards: skeleton, atlas and page agree, and the card moves.
TEST(ArtTree, PostcardsAreCompleteLoopingSkeletons) {
  // The same ids are listed again in AnimalPicturesHaveSharpSetsWithin4096Pixels for the sharp
  // atlases, so a new postcard has to be added in both places.
  for (int id : {2, 3, 5, 6, 8, 12, 14, 18}) {
    const fs::path stem = kData / "asets/postcards" / ("postcard_" + std::to_string(id));
    SCOPED_TRACE(stem.string());
    const json doc = json::parse(read_file(stem.string() + ".json"), nullptr, false);
    ASSERT_TRUE(doc.is_object()) << "skeleton JSON missing or broken";
    // Compares just the major and minor version of the format, so any patch number passes.
    EXPECT_EQ(doc["skeleton"].value("spine", "").substr(0, 4), "3.8.");

    // Atlas regions by name, and the page's declared size.
    std::istringstream atlas(read_file(stem.string() + ".atlas"));
    std::string page_name, line, region;
    std::getline(atlas, page_name);
    int page_w = 0, page_h = 0;
    std::map<std::string, std::pair<int, int>> regions;
    // Indentation tells the lines apart. An unindented "size:" belongs to the page, an unindented
    // line without a colon starts a region, and an indented "  size:" belongs to the region named
    // last. So "animal" followed by "  size: 60, 60" stores {60, 60} under "animal".
    while (std::getline(atlas, line)) {
      if (line.rfind("size: ", 0) == 0) std::sscanf(line.c_str(), "size: %d,%d", &page_w, &page_h);
      if (!line.empty() && line[0] != ' ' && line.find(':') == std::string::npos) region = line;
      if (line.rfind("  size: ", 0) == 0)
        std::sscanf(line.c_str(), "  size: %d, %d", &regions[region].first, &regions[region].second);
    }
    EXPECT_EQ(page_name, "postcard_" + std::to_string(id) + ".png");
    Png page = decode(stem.parent_path() / page_name);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(static_cast<int>(page.width), page_w);
    EXPECT_EQ(static_cast<int>(page.height), page_h);

    // Holds the bones seen so far, so a parent has to be listed before its children. A parent that
    // is not in the list at all fails the same check.
    std::set<std::string> bones;
    for (const auto& b : doc["bones"]) {
      if (b.contains("parent")) {
        EXPECT_TRUE(bones.count(b["parent"].get<std::string>())) << "parent after child";
      }
      bones.insert(b["name"].get<std::string>());
    }
    // Slots are checked against the first skin in the file.
    const json& attachments = doc["skins"][0]["attachments"];
    ASSERT_GT(doc["slots"].size(), 3u);
    for (const auto& slot : doc["slots"]) {
      const std::string name = slot["name"], att = slot["attachment"];
      EXPECT_TRUE(bones.count(slot["bone"].get<std::string>()));
      ASSERT_TRUE(attachments.contains(name) && attachments[name].contains(att)) << name;
      // Links the three files: the slot names a bone and an attachment, the attachment needs an
      // atlas region of the same name, and both must have the same size, so the picture is shown
      // neither stretched nor cropped.
      ASSERT_TRUE(regions.count(att)) << att << " has no atlas region";
      EXPECT_EQ(attachments[name][att].value("width", 0), regions[att].first);
      EXPECT_EQ(attachments[name][att].value("height", 0), regions[att].second);
    }

    // One looping idle animation whose first and last poses match, with the animal waving.
    ASSERT_TRUE(doc["animations"].contains("animation"));
    const json& anim_bones = doc["animations"]["animation"]["bones"];
    // Presence is tested before the lookup because operator[] on a const json requires the key to
    // exist.
    ASSERT_TRUE(anim_bones.contains("animal") && anim_bones["animal"].contains("rotate"));
    const json& keys = anim_bones["animal"]["rotate"];
    // If the first and last angles differed, the animal would jump each time the animation starts
    // over.
    EXPECT_NEAR(keys.front()["angle"].get<double>(), keys.back()["angle"].get<double>(), 1e-3);
    double largest = 0;
    // Takes the size of the angle without its sign, so a swing to either side counts: keys of -5,
    // 0 and 3 degrees give 5.
    for (const auto& k : keys) largest = std::max(largest, std::abs(k["angle"].get<double>()));
    EXPECT_GT(largest, 2.0) << "the animal hardly moves";
    EXPECT_GT(keys.back()["time"].get<double>(), 1.0);
  }
}

namespace {

// A band member: a picture-less head bone carrying two parts, part animations of their own lengths on
// separate bones, a second skin that swaps one picture and adds another, a fade and keyed events.
const char* kBandRecipe = R"({"skeletons": [{
  "name": "drummer", "dir": "asets/band",
  "bones": [{"name": "head", "x": 0, "y": -60}],
  "parts": [
    {"name": "body", "size": [80, 100], "x": 0, "y": 0, "layers": [{"type": "rect", "x": 0, "y": 0, "w": 80, "h": 100, "fill": "coral"}]},
    {"name": "face", "size": [60, 60], "x": 0, "y": -60, "bone": "head",
     "layers": [{"type": "circle", "cx": 30, "cy": 30, "r": 28, "fill": "sunflower"}],
     "skins": {"pop_rock": {"layers": [{"type": "circle", "cx": 30, "cy": 30, "r": 28, "fill": "violet"}]}}},
    {"name": "hat", "size": [40, 20], "x": 0, "y": -95, "bone": "head", "skin": "pop_rock",
     "layers": [{"type": "rect", "x": 0, "y": 0, "w": 40, "h": 20, "fill": "ink"}]},
    {"name": "stick", "size": [50, 8], "x": 40, "y": 10, "pivot": [20, 10], "parent": "body",
     "layers": [{"type": "rect", "x": 0, "y": 0, "w": 50, "h": 8, "fill": "tangerine"}]}],
  "animations": {
    "drum_idle": {"duration": 2, "bones": {"stick": {"wave": 4, "period": 1}}},
    "drum_1": {"duration": 0.5, "bones": {"stick": {"rotate": [[0, 0], [0.25, -40], [0.5, 0]], "ease": "smooth"}},
               "events": [{"time": 0.25, "name": "hit", "int": 3}]},
    "head_1": {"duration": 1.5, "bones": {"head": {"translate": [[0, 0, 0], [0.75, 0, 12]]}}},
    "fade": {"duration": 1, "slots": {"face": {"alpha": [[0, 1], [1, 0]]}}, "events": [{"time": 1, "name": "gone"}]}
  }}]})";

}  // namespace

// The skeletons every game builds on: named animations of their own lengths that key only their own
// bones, named bones, a second skin and events, loaded and played by the game's skeleton runtime.
TEST(ArtTool, SkeletonRecipesMakeNamedPartAnimationsSkinsAndEvents) {
  namespace sk = eng::skeleton;
  ASSERT_FALSE(tool_path().empty());
  TempDir dir;
  write_file(dir.path() / "recipes/band.json", kBandRecipe);
  // The empty cache path makes this run draw everything.
  RunResult r = run_tool(dir.path() / "recipes", dir.path() / "out", {}, 2);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path stem = dir.path() / "out/asets/band/drummer";
  const json doc = json::parse(read_file(stem.string() + ".json"));
  // Part animations key nothing but their own bones, and no idle loop "animation" is added.
  EXPECT_FALSE(doc["animations"].contains("animation"));
  // A size of 1 together with the name below proves that the stick is the one bone keyed. This is
  // what lets a drum stroke and a nod run on separate tracks without overwriting each other.
  EXPECT_EQ(doc["animations"]["drum_1"]["bones"].size(), 1u);
  EXPECT_TRUE(doc["animations"]["drum_1"]["bones"].contains("stick"));
  EXPECT_FALSE(doc["animations"]["fade"].contains("bones"));

  auto data = sk::load_skeleton(stem.string() + ".json");
  ASSERT_TRUE(data);
  struct Length {
    const char* name;
    float seconds;
  };
  for (const Length& l :
       {Length{"drum_idle", 2}, Length{"drum_1", 0.5f}, Length{"head_1", 1.5f}, Length{"fade", 1}}) {
    const sk::Animation* a = data->find_animation(l.name);
    ASSERT_NE(a, nullptr) << l.name;
    // The declared duration counts, not the time of the last key: head_1 has its last key at 0.75
    // s but must last 1.5 s.
    EXPECT_NEAR(a->duration, l.seconds, 1e-4) << l.name;
  }
  ASSERT_GE(data->find_bone("head"), 0);
  ASSERT_GE(data->find_skin("pop_rock"), 0);

  // Two tracks at once: the stick strikes on track 0 while the head nods on track 1.
  sk::Skeleton skel(data);
  sk::AnimationState state(data);
  std::vector<std::pair<std::string, int>> events;
  std::vector<std::string> completed;
  state.on_event = [&](int, const sk::Event& e) { events.emplace_back(e.data->name, e.int_value); };
  state.on_complete = [&](int, const std::string& name) { completed.push_back(name); };
  // World transforms have to be computed before the rest positions are read. Both are kept as
  // copies, so the poses applied later do not change them.
  skel.update_world_transform();
  const auto head_rest = *skel.bone_position("head");
  const float stick_rest = skel.bone_world(data->find_bone("stick")).c;
  ASSERT_TRUE(state.set_animation(0, "drum_1", false));
  ASSERT_TRUE(state.set_animation(1, "head_1", false));
  // Fifteen steps of 1/60 s bring both tracks to 0.25 s. That is the stick's -40 degree key and
  // the time of the "hit" event, and a third of the way to the head's key at 0.75 s.
  for (int f = 0; f < 15; ++f) {
    state.update(1.0f / 60);
    // The order matters: the pose is reset before both tracks are applied, so nothing carries over
    // from the last frame, and the world transforms that the checks read are computed last.
    skel.reset_pose();
    state.apply(skel);
    skel.update_world_transform();
  }
  EXPECT_GT(std::abs(skel.bone_world(data->find_bone("stick")).c - stick_rest), 0.3f)
      << "the stick did not turn";
  EXPECT_GT(skel.bone_position("head")->y - head_rest.y, 1.0f)
      << "the head did not nod (downwards on screen)";
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<std::string, int>{"hit", 3}));
  // Twenty more steps make 35/60 = 0.58 s, past the end of drum_1 at 0.5 s but well before head_1
  // ends at 1.5 s, so exactly one completion is due. The pose is not looked at here, so update()
  // is enough.
  for (int f = 0; f < 20; ++f) state.update(1.0f / 60);
  EXPECT_EQ(completed, std::vector<std::string>{"drum_1"}) << "each track ends at its own length";

  // The second skin swaps the face's picture and adds the hat; the default skin has no hat.
  const int face = data->find_slot("face"), hat = data->find_slot("hat");
  // slot_attachment() gives an index into data->attachments, or -1 for a slot that shows nothing.
  EXPECT_EQ(skel.slot_attachment(hat), -1);
  EXPECT_EQ(data->attachments[skel.slot_attachment(face)].name, "face");
  // Pictures that come from a named skin carry its name in front ("pop_rock/face"), which tells
  // them apart from the default skin's "face".
  ASSERT_TRUE(skel.set_skin("pop_rock"));
  ASSERT_GE(skel.slot_attachment(hat), 0);
  EXPECT_EQ(data->attachments[skel.slot_attachment(face)].name, "pop_rock/face");
  EXPECT_GE(data->attachments[skel.slot_attachment(face)].region, 0) << "the skin's picture is on the page";

  // A fade keyed on a slot, with an event on its last key.
  sk::AnimationState fader(data);
  events.clear();
  // The copied callback still refers to the same `events` vector, which is why it was cleared
  // first.
  fader.on_event = state.on_event;
  ASSERT_TRUE(fader.set_animation(0, "fade", false));
  // Sixty steps of 1/60 s may add up to slightly less than 1 in floating point. The 61st makes
  // sure that the last key, with alpha 0 and the "gone" event, is passed.
  for (int f = 0; f < 61; ++f) {
    fader.update(1.0f / 60);
    skel.reset_pose();
    // World transforms are not recomputed because the check below reads a slot's colour, not a
    // position.
    fader.apply(skel);
  }
  EXPECT_LT(skel.slot_poses()[face].color.a, 0.05f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "gone");
}

TEST(ArtTool, MalformedSkeletonAnimationsFailWithTheirName) {
  ASSERT_FALSE(tool_path().empty());
  struct Case {
    const char* what;
    std::string anims;
    std::string message;
  };
  // Each entry is the "animations" value of a skeleton whose single part is "p", so "p" is the
  // known bone and part, while "leg" and "q" are unknown. A period of 0.3 does not fit a whole
  // number of times into the duration of 1, and the key at 1.5 lies past its end.
  const std::vector<Case> cases = {
      {"unknown bone", R"({"a": {"duration": 1, "bones": {"leg": {"wave": 3}}}})",
       "animation a: unknown bone \"leg\""},
      {"keys out of order", R"({"a": {"duration": 1, "bones": {"p": {"rotate": [[0.5, 1], [0.2, 0]]}}}})",
       "key times must rise within the animation"},
      {"keys past the end", R"({"a": {"duration": 1, "bones": {"p": {"rotate": [[0, 1], [1.5, 0]]}}}})",
       "key times must rise within the animation"},
      {"oscillator and keys", R"({"a": {"duration": 1, "bones": {"p": {"wave": 3, "rotate": [[0, 1]]}}}})",
       "an oscillator or keys for one property, not both"},
      {"period", R"({"a": {"duration": 1, "bones": {"p": {"wave": 3, "period": 0.3}}}})",
       "the motion's period must divide the animation's duration"},
      {"unknown ease", R"({"a": {"duration": 1, "bones": {"p": {"rotate": [[0, 1]], "ease": "bouncy"}}}})",
       "unknown \"ease\""},
      {"event without name", R"({"a": {"duration": 1, "events": [{"time": 0.5}]}})",
       "every event needs \"time\" and \"name\""},
      {"slot of no part", R"({"a": {"duration": 1, "slots": {"q": {"alpha": [[0, 1]]}}}})",
       "unknown part \"q\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Splices the case into an otherwise valid skeleton, so the error can come from the animation
    // alone.
    write_file(
        dir.path() / "recipes/broken.json",
        R"({"skeletons": [{"name": "c", "dir": "asets/c", "parts": [{"name": "p", "size": [8, 8], "x": 0, "y": 0,
               "layers": []}], "animations": )" +
            c.anims + "}]}");
    RunResult r = run_tool(dir.path() / "recipes", dir.path() / "out", {}, 1);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("broken.json: skeleton c"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out/asets/c/c.json"));
  }
}

namespace {

// The atlas text as regions: name -> x, y, w, h (and the page size under "").
std::map<std::string, std::array<int, 4>> atlas_regions(const fs::path& atlas) {
  // A region's entry starts as four zeros and is filled in by its xy and size lines. The page size
  // sits under the empty name, so callers have to skip or erase that entry before they treat the
  // map as regions.
  std::map<std::string, std::array<int, 4>> regions;
  std::istringstream in(read_file(atlas));
  std::string line, current;
  std::getline(in, line);  // the page
  while (std::getline(in, line)) {
    int a = 0, b = 0;
    // This test has to come before the region's size. Leading blanks in a sscanf format also match
    // no blanks at all, so "  size: %d, %d" would accept the page's unindented line too. The
    // reverse does not happen: this format rejects an indented line. For example, "size: 256,128"
    // gives {0, 0, 256, 128} under the empty name.
    if (std::sscanf(line.c_str(), "size: %d,%d", &a, &b) == 2 && current.empty()) {
      regions[""] = {0, 0, a, b};
    } else if (std::sscanf(line.c_str(), "  xy: %d, %d", &a, &b) == 2) {
      regions[current][0] = a, regions[current][1] = b;
    } else if (std::sscanf(line.c_str(), "  size: %d, %d", &a, &b) == 2) {
      regions[current][2] = a, regions[current][3] = b;
    } else if (!line.empty() && line[0] != ' ' && line.find(':') == std::string::npos) {
      current = line;
    }
  }
  return regions;
}

// How far apart two pictures of one frame are, 0..255 per channel on average: the sharp frame is
// averaged down 2 x 2 onto the plain one, premultiplied, so edges count and empty pixels do not.
double mean_difference(const Png& plain, int px, int py, const Png& sharp, int sx, int sy, int w, int h) {
  // (px, py) and (sx, sy) are the top left corners in each picture, and w x h is counted in plain
  // pixels, so the sharp area is 2w x 2h. Both areas must lie inside their pictures, and w and h
  // must be above 0.
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        double down = 0;
        // k walks the 2 x 2 block, with k % 2 as the column and k / 2 as the row. Plain pixel (3,
        // 1) is compared with sharp columns 6 and 7 of rows 2 and 3, counted from (sx, sy).
        for (int k = 0; k < 4; ++k) {
          const size_t i = ((static_cast<size_t>(sy) + 2 * y + k / 2) * sharp.width + sx + 2 * x + k % 2) * 4;
          const double a = sharp.rgba[i + 3] / 255.0;
          // Colour is weighted by alpha before averaging, so the colour stored in a clear pixel
          // adds nothing. Two opaque white and two clear pixels give 127.5 in every channel, which
          // is 0.5 away from a plain white pixel with alpha 128.
          down += (c == 3 ? sharp.rgba[i + 3] : sharp.rgba[i + c] * a) / 4;
        }
        const size_t j = ((static_cast<size_t>(py) + y) * plain.width + px + x) * 4;
        const double a = plain.rgba[j + 3] / 255.0;
        sum += std::abs(down - (c == 3 ? plain.rgba[j + 3] : plain.rgba[j + c] * a));
      }
  return sum / (4.0 * w * h);
}

// Detail: the energy of differences between neighbouring pixels (premultiplied colour) of a w x h
// area of a picture, read at `scale` pixels per picture pixel with bilinear filtering (scale 2 shows
// what a plain picture offers on a screen twice its size).
double edge_energy(const Png& png, int x0, int y0, int w, int h, int scale) {
  // Coordinates are clamped to the area, so filtering at its border repeats the edge pixel and
  // does not pick up the neighbouring frame of the strip.
  const auto at = [&](int x, int y, int c) {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    const size_t i = ((static_cast<size_t>(y0) + y) * png.width + x0 + x) * 4;
    return png.rgba[i + c] * (png.rgba[i + 3] / 255.0);
  };
  const auto sample = [&](int x, int y, int c) {
    // Maps pixel centres onto pixel centres. At scale 2, x = 0 lands at -0.25 and x = 1 at 0.25;
    // at scale 1 each sample is exactly one pixel. floor() is needed because a plain cast would
    // turn -0.25 into 0 and make the weight negative.
    const double fx = (x + 0.5) / scale - 0.5, fy = (y + 0.5) / scale - 0.5;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    return at(ix, iy, c) * (1 - tx) * (1 - ty) + at(ix + 1, iy, c) * tx * (1 - ty) +
           at(ix, iy + 1, c) * (1 - tx) * ty + at(ix + 1, iy + 1, c) * tx * ty;
  };
  // Squaring favours crisp edges: one step of 100 counts 10000, while two steps of 50 count 5000.
  // Neighbours are compared along rows, and the sum is not divided by the area, so two results
  // compare only when both cover the same number of sampled pixels.
  double energy = 0;
  for (int y = 0; y < h * scale; ++y)
    for (int x = 0; x + 1 < w * scale; ++x)
      for (int c = 0; c < 3; ++c) energy += std::pow(sample(x + 1, y, c) - sample(x, y, c), 2);
  return energy;
}

}  // namespace

// A picture with "densities": [2] gets a set at two pixels to the unit in 2x/ beside it, in pages a
// phone takes, that looks like the plain picture (outline, highlight, shadow, sticker and all) only
// sharper; so do a skeleton's atlas and page.
TEST(ArtTool, SharpSetsMatchThePlainPicturesAtTwiceTheirPixels) {
  ASSERT_FALSE(tool_path().empty());
  TempDir dir;
  // The edits rewrite the shared fixture as text. The counts 17, 14 and 4 are the lengths of the
  // pieces they replace, and the last edit swaps the end of the image list for one more image and
  // a new end.
  std::string recipes = kFixture;
  recipes.replace(recipes.find(R"("size": [80, 80],)"), 17, R"("size": [80, 80], "densities": [2],)");
  recipes.replace(recipes.find(R"("duration": 2,)"), 14, R"("duration": 2, "densities": [2],)");
  // Thirteen frames of 300 x 200 units: a strip of 7800 px at two pixels to the unit.
  recipes.replace(recipes.find("  ],\n  \"skeletons\""), 4, R"(,
    {"name": "spr_wide", "out": "sprites/spr_wide.png", "size": [300, 200], "frames": {"count": 13},
     "densities": [2], "layers": [{"type": "text", "text": "n${f}", "cx": 150, "cy": 100, "size": 90}]}
  ],)");
  write_file(dir.path() / "recipes/fixture.json", recipes);
  RunResult r = run_tool(dir.path() / "recipes", dir.path() / "out", "", 2);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path out = dir.path() / "out";

  const json pets = json::parse(read_file(out / "sprites/2x/spr_pets.json"), nullptr, false);
  ASSERT_TRUE(pets.is_object());
  EXPECT_EQ(pets["density"], 2);
  EXPECT_EQ(pets["frames"], 2);
  // Twice the recipe's 80 x 80 units.
  EXPECT_EQ(pets["frame"], json({160, 160}));
  const Png plain = decode(out / "sprites/spr_pets.png");
  ASSERT_TRUE(plain.ok);
  // Counts frames across all pages. Cells fill row by row on one page after another, and the last
  // page may have cells left over, so the loop also stops once both frames are seen.
  int frame = 0;
  for (const auto& name : pets["pages"]) {
    const Png page = decode(out / "sprites/2x" / name.get<std::string>());
    ASSERT_TRUE(page.ok) << name;
    const int columns = pets["columns"], rows = pets["rows"];
    for (int cell = 0; cell < columns * rows && frame < 2; ++cell, ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      // Makes sure that the page reaches the right edge of this cell before its pixels are read.
      ASSERT_GE(page.width, static_cast<unsigned>((cell % columns + 1) * 160));
      const int sx = cell % columns * 160, sy = cell / columns * 160;
      EXPECT_LT(mean_difference(plain, 80 * frame, 0, page, sx, sy, 80, 80), 4);
      // Sharp, not the plain picture blown up: a sticker drawn from a small glyph would reach about
      // 1.9 times the plain picture's detail at twice its size; drawn at its density it reaches 2.9.
      EXPECT_GT(edge_energy(page, sx, sy, 160, 160, 1), 2.4 * edge_energy(plain, 80 * frame, 0, 80, 80, 2));
    }
  }
  // A layout with too few cells or no pages would otherwise skip the comparisons and pass.
  EXPECT_EQ(frame, 2);

  const json wide = json::parse(read_file(out / "sprites/2x/spr_wide.json"), nullptr, false);
  ASSERT_TRUE(wide.is_object());
  const int per_page = wide["columns"].get<int>() * wide["rows"].get<int>();
  // Rounds up to whole pages: with 12 cells to a page, 13 frames need (13 + 11) / 12 = 2.
  EXPECT_EQ(wide["pages"].size(), static_cast<size_t>((13 + per_page - 1) / per_page));
  for (const auto& name : wide["pages"]) {
    const Png page = decode(out / "sprites/2x" / name.get<std::string>());
    ASSERT_TRUE(page.ok) << name;
    EXPECT_LE(page.width, 4096u);
    EXPECT_LE(page.height, 4096u);
  }

  // The two atlases may place a region at different spots, so sizes are compared by name and each
  // picture is read from its own corner. The paper part of 120 x 90 has to become 240 x 180.
  const auto plain_card = atlas_regions(out / "asets/cards/card.atlas");
  const auto sharp_card = atlas_regions(out / "asets/cards/2x/card.atlas");
  ASSERT_EQ(plain_card.size(), sharp_card.size());
  const Png card = decode(out / "asets/cards/card.png"), card2 = decode(out / "asets/cards/2x/card.png");
  ASSERT_TRUE(card.ok && card2.ok);
  for (const auto& [region, r1] : plain_card) {
    if (region.empty()) continue;
    SCOPED_TRACE(region);
    const auto& r2 = sharp_card.at(region);
    EXPECT_EQ(r2[2], 2 * r1[2]);
    EXPECT_EQ(r2[3], 2 * r1[3]);
    EXPECT_LT(mean_difference(card, r1[0], r1[1], card2, r2[0], r2[1], r1[2], r1[3]), 4);
  }
}

// Every atlas of the tree: its regions lie on the page and never overlap, the sharp ones too.
TEST(ArtTree, AtlasRegionsStayOnTheirPageApart) {
  int atlases = 0;
  for (const auto& e : fs::recursive_directory_iterator(kData)) {
    if (e.path().extension() != ".atlas") continue;
    ++atlases;
    SCOPED_TRACE(e.path().string());
    auto regions = atlas_regions(e.path());
    // A copy, because the entry is erased on the next line so that the page does not count as a
    // region overlapping all the others.
    const auto page = regions.at("");
    regions.erase("");
    const Png png = decode(e.path().parent_path() / (e.path().stem().string() + ".png"));
    EXPECT_EQ(static_cast<int>(png.width), page[2]);
    EXPECT_EQ(static_cast<int>(png.height), page[3]);
    for (auto a = regions.begin(); a != regions.end(); ++a) {
      const auto& [x, y, w, h] = a->second;
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= page[2] && y + h <= page[3]) << a->first << " leaves the page";
      // Starting after `a` tests each pair once and keeps a region from being compared with
      // itself.
      for (auto b = std::next(a); b != regions.end(); ++b) {
        const auto& [x2, y2, w2, h2] = b->second;
        // Two rectangles overlap when their ranges cross on both axes. The strict comparisons
        // allow shared edges: a region ending at x = 10 and one starting at 10 do not overlap.
        EXPECT_FALSE(x < x2 + w2 && x2 < x + w && y < y2 + h2 && y2 < y + h)
            << a->first << " overlaps " << b->first;
      }
    }
  }
  // Keeps an almost empty tree from passing. The eight postcards with their sharp sets account for
  // 16 atlases by themselves.
  EXPECT_GT(atlases, 20);
}

// The animals' pictures have sharp sets, and the twenty small faces at two pixels to the unit are
// pages a phone's GPU takes.
TEST(ArtTree, AnimalPicturesHaveSharpSetsWithin4096Pixels) {
  // The small faces come first because the frame count after the loop is read from layouts[0].
  std::vector<fs::path> layouts = {kData / "sprites/2x/spr_small_face.json"};
  for (int id = 0; id < 20; ++id)
    layouts.push_back(kData / "asets/big_faces/2x" / ("spr_big_face_" + std::to_string(id) + ".json"));
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.string());
    const json j = json::parse(read_file(layout), nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["density"], 2);
    for (const auto& page : j["pages"]) {
      const Png png = decode(layout.parent_path() / page.get<std::string>());
      ASSERT_TRUE(png.ok) << page;
      EXPECT_LE(png.width, 4096u);
      EXPECT_LE(png.height, 4096u);
    }
  }
  // Parsed without the no-exceptions flag, since the loop has already shown that this file is
  // valid JSON.
  EXPECT_EQ(json::parse(read_file(layouts[0]))["frames"], 20);
  for (int id : {2, 3, 5, 6, 8, 12, 14, 18})
    EXPECT_TRUE(fs::exists(kData / "asets/postcards/2x" / ("postcard_" + std::to_string(id) + ".atlas")))
        << id;
}
