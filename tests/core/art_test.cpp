/*
 * Exercises loading and freeing of sprites by name against a running engine. Each case puts small
 * files in its own data tree, loads them, and compares the returned handle with the image or
 * skeleton store and with global.loaded_sprites. Loading adds an entry to that list, and
 * clean_resource frees what the entries hold and empties it, so handles kept from before a clean
 * or a forced reload no longer name a live picture.
 */
#include "core/art.h"

#include <algorithm>

#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/image.h"
#include "tests/support/live_game.h"

namespace {

class Art : public LiveGameTest {
 protected:
  void SetUp() override {
    LiveGameTest::SetUp();
    boot();
    // An empty scene is enough, since the cases call the loaders themselves; only the
    // clean_resource entity case moves on to other scenes.
    define("t", nlohmann::json::array());
    start("t");
  }
  eng::gfx::ImageStore& store() { return *engine->images(); }
};

TEST_F(Art, SameNameIsReusedUnlessForced) {
  data_png("asets/a.png", 40, 20);
  auto first = load_sprite("spr_a", "asets/a.png");
  auto again = load_sprite("spr_a", "asets/a.png");
  EXPECT_EQ(first, again);
  auto forced = load_sprite("spr_a", "asets/a.png", true);
  EXPECT_NE(forced, first);
  EXPECT_EQ(registered_sprite("spr_a"), forced);
  EXPECT_FALSE(store().exists(first.picture)) << "a forced reload frees what it replaces";
  ASSERT_EQ(global.loaded_sprites.size(), 1u) << "a reuse is not queued twice";
  // The queued entry must follow the reload: if it still held the old handle, a later clean would
  // miss the new picture.
  EXPECT_EQ(global.loaded_sprites[0].image, forced);
}

// The mode wheel reloads the keys with force on every turn: nothing may pile up.
TEST_F(Art, ForcedReloadsInALoopKeepOneImagePerName) {
  data_png("asets/a.png", 40, 20);
  data_png("asets/b.png", 40, 20);
  load_sprite("spr_a", "asets/a.png");
  load_sprite("spr_b", "asets/b.png");
  // Taken once both names are loaded, so images the store holds for itself are in the count too
  // and cancel out. The 100 forced reloads below must leave it unchanged, and the clean must lower
  // it by exactly two.
  const size_t live = store().count();
  for (int turn = 0; turn < 50; ++turn) {
    load_sprite("spr_a", "asets/a.png", true);
    load_sprite("spr_b", "asets/b.png", true);
    load_sprite("spr_b", "asets/b.png");
  }
  EXPECT_EQ(store().count(), live);
  EXPECT_EQ(global.loaded_sprites.size(), 2u);
  clean_resource();
  EXPECT_EQ(store().count(), live - 2);
}

TEST_F(Art, CleaningFreesEverythingAndTheNextCallLoadsAnew) {
  data_png("asets/a.png", 40, 20);
  auto first = load_sprite("spr_a", "asets/a.png");
  load_sprite("spr_a", "asets/a.png");
  clean_resource();
  EXPECT_TRUE(global.loaded_sprites.empty());
  EXPECT_FALSE(store().exists(first.picture));
  EXPECT_FALSE(registered_sprite("spr_a"));
  EXPECT_TRUE(logged("spr_name: spr_a, number: "));
  auto fresh = load_sprite("spr_a", "asets/a.png");
  EXPECT_TRUE(store().exists(fresh.picture));
  // The new handle differs from the freed one, so code still holding the old handle cannot pick up
  // the new picture by accident.
  EXPECT_NE(fresh, first);
}

TEST_F(Art, FramesAndOrigin) {
  data_png("asets/strip.png", 300, 50);
  // Three frames in a 300-wide strip make each 100 wide. With no origin given it is the centre of
  // one frame, 50 and 25, not the centre of the strip, which would be 150.
  auto strip = load_sprite("spr_strip", "asets/strip.png", false, 3);
  const auto* img = store().get(strip.picture);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->frames, 3);
  EXPECT_EQ(img->frame_width, 100);
  EXPECT_FLOAT_EQ(img->xorigin, 50);
  EXPECT_FLOAT_EQ(img->yorigin, 25);
  // The name is already registered and force is off, yet the origin passed here must still take
  // effect on the returned picture.
  auto placed = load_sprite("spr_strip", "asets/strip.png", false, 3, 7, 9);
  EXPECT_FLOAT_EQ(store().get(placed.picture)->xorigin, 7);
  EXPECT_FLOAT_EQ(store().get(placed.picture)->yorigin, 9);
}

// The image misses the run recorded (--misses), as "name" of each.
std::vector<std::string> image_misses(const std::vector<nlohmann::json>& misses) {
  std::vector<std::string> out;
  for (auto& m : misses)
    if (m.value("kind", "") == "image") out.push_back(m.value("name", ""));
  return out;
}

TEST_F(Art, AFileThatCannotLoadGivesTheFallbackAndIsLoggedAndRecorded) {
  data_file("asets/broken.png", "not a png at all");
  auto broken = load_sprite("spr_broken", "asets/broken.png");
  EXPECT_TRUE(store().is_fallback(broken.picture));
  EXPECT_TRUE(logged("Error loading sprite: asets/broken.png"));
  auto missing = load_sprite("spr_missing", "asets/missing.png");
  EXPECT_TRUE(store().is_fallback(missing.picture));
  EXPECT_TRUE(logged("Error loading sprite: asets/missing.png"));
  // The two failures are recorded under different names: a file that exists but does not decode
  // under its sprite name, an absent file under its path.
  const auto missed = image_misses(misses);
  EXPECT_NE(std::find(missed.begin(), missed.end(), "spr_broken"), missed.end());
  EXPECT_NE(std::find(missed.begin(), missed.end(), "asets/missing.png"), missed.end());
  clean_resource();  // the fallback survives cleaning
  EXPECT_TRUE(store().exists(store().fallback()));
}

TEST_F(Art, IncludesSearchTheFoldersInOrder) {
  data_png("asets/dance/spr_x.png", 10, 10);
  data_png("asets/hamster_runner/spr_x.png", 30, 10);
  auto x = asset_add_includes("spr_x.png");
  // Both folders hold the file, and the width tells which one won: 30 is the hamster_runner copy,
  // so that folder is searched before dance.
  EXPECT_EQ(store().get(x.picture)->frame_width, 30);
  EXPECT_EQ(registered_sprite("spr_x.png"), x);
  data_png("sprites/spr_close_.png", 8, 8);
  auto none = asset_add_includes("nowhere.png");
  EXPECT_EQ(none, builtin_sprite("spr_close_"));
  // A name found in no folder is recorded once, not once for each folder tried. The built-in
  // picture returned instead is not queued for cleaning, so the list below still has only
  // spr_x.png.
  EXPECT_EQ(image_misses(misses), std::vector<std::string>{"nowhere.png"});
  EXPECT_EQ(global.loaded_sprites.size(), 1u);
}

TEST_F(Art, CleanResourceEntityFreesAtItsSceneEnd) {
  define("with_clean", {{{"kind", "clean_resource"}}});
  define("next", nlohmann::json::array());
  data_png("asets/a.png", 40, 20);
  engine->world().go_to("with_clean");
  frames(1);
  // Loaded after the scene has begun, so the entity has to free it when the scene ends, not when
  // it starts.
  auto a = load_sprite("spr_a", "asets/a.png");
  engine->world().go_to("next");
  frames(1);
  EXPECT_FALSE(store().exists(a.picture));
  EXPECT_TRUE(global.loaded_sprites.empty());
}

TEST_F(Art, SkeletonsLiveInTheRegistryBesidePictures) {
  // A generated postcard: its JSON, atlas and page copied into this test's data tree.
  for (const char* ext : {".json", ".atlas", ".png"}) {
    const std::string rel = std::string("asets/postcards/postcard_2") + ext;
    std::filesystem::create_directories(root / "data/asets/postcards");
    // copy_file fails if the target exists, so this relies on the data tree being fresh for the
    // test.
    std::filesystem::copy_file(std::filesystem::path(DINDOLO_DATA_DIR) / rel, root / "data" / rel);
  }
  auto card = load_sprite("postcard_2", "asets/postcards/postcard_2.json");
  // The same call serves both kinds of art; here the .json file yields a skeleton, which lives in
  // the engine's skeleton store. Reuse by name and cleaning work as for pictures.
  ASSERT_EQ(card.kind, eng::Art::Kind::skeleton);
  EXPECT_TRUE(engine->skeletons().exists(card));
  EXPECT_EQ(load_sprite("postcard_2", "asets/postcards/postcard_2.json"), card);

  clean_resource();
  EXPECT_FALSE(engine->skeletons().exists(card));
  auto again = load_sprite("postcard_2", "asets/postcards/postcard_2.json");
  EXPECT_TRUE(engine->skeletons().exists(again));

  auto missing = load_sprite("postcard_x", "asets/postcards/postcard_x.json");
  // A missing skeleton file still returns a handle, but one that names no skeleton, so callers
  // have to ask the store.
  EXPECT_FALSE(engine->skeletons().exists(missing));
}

}  // namespace
