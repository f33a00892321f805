#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/skeleton.h"
#include "tests/engine/skeleton/support.h"

using namespace eng::skeleton;
using skeleton_test::fixture_skeleton;

namespace {

std::shared_ptr<SkeletonData> bones_only(const std::string& bones) {
  return parse_skeleton(R"({"skeleton":{"spine":"4.1.0"},"bones":[)" + bones + "]}", nullptr, "bones");
}

}  // namespace

// World matrices worked out by hand, in the exported y-up world with an unscaled root.
TEST(SkeletonPose, BoneWorldTransforms) {
  const float h = std::sqrt(3.0f) / 2;  // sin 60
  struct Case {
    const char* what;
    std::string bones;
    const char* bone;
    BoneWorld expected;
  } cases[] = {
      {"nested rotation and translation",
       R"({"name":"root","x":10,"y":20,"rotation":90},{"name":"c","parent":"root","x":5})",
       "c",
       {0, -1, 1, 0, 10, 25}},
      {"non-uniform parent scale skews a turned child",
       R"({"name":"root","scaleX":2,"scaleY":3},{"name":"c","parent":"root","x":1,"y":1,"rotation":90})",
       "c",
       {0, -2, 3, 0, 2, 3}},
      {"shear", R"({"name":"root","shearY":30})", "root", {1, -0.5f, 0, h, 0, 0}},
      {"three levels",
       R"({"name":"root","rotation":90},{"name":"m","parent":"root","x":2,"scaleX":2},{"name":"c","parent":"m","x":1,"rotation":-90})",
       "c",
       {1, 0, 0, 2, 0, 4}},
      {"only translation",
       R"({"name":"root","rotation":90,"scaleX":4},{"name":"c","parent":"root","x":5,"rotation":0,"transform":"onlyTranslation"})",
       "c",
       {1, 0, 0, 1, 0, 20}},
      {"no rotation or reflection keeps the parent's scale",
       R"({"name":"root","rotation":90,"scaleX":2,"scaleY":2},{"name":"c","parent":"root","x":1,"rotation":30,"transform":"noRotationOrReflection"})",
       "c",
       {2 * h, -1, 1, 2 * h, 0, 2}},
      {"no scale keeps the parent's turn",
       R"({"name":"root","rotation":90,"scaleX":3,"scaleY":3},{"name":"c","parent":"root","x":1,"transform":"noScale"})",
       "c",
       {0, -1, 1, 0, 0, 3}},
      {"no scale keeps a mirrored parent's reflection",
       R"({"name":"root","scaleX":-1},{"name":"c","parent":"root","inherit":"noScale"})",
       "c",
       {-1, 0, 0, 1, 0, 0}},
      {"no scale or reflection drops it",
       R"({"name":"root","scaleX":-1},{"name":"c","parent":"root","inherit":"noScaleOrReflection"})",
       "c",
       {-1, 0, 0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto data = bones_only(c.bones);
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.set_root_scale(1, 1);
    sk.update_world_transform();
    const BoneWorld& w = sk.bone_world(data->find_bone(c.bone));
    EXPECT_NEAR(w.a, c.expected.a, 1e-4);
    EXPECT_NEAR(w.b, c.expected.b, 1e-4);
    EXPECT_NEAR(w.c, c.expected.c, 1e-4);
    EXPECT_NEAR(w.d, c.expected.d, 1e-4);
    EXPECT_NEAR(w.x, c.expected.x, 1e-4);
    EXPECT_NEAR(w.y, c.expected.y, 1e-4);
  }
}

// The placement flips the exported y-up world onto the y-down screen, then turns and moves it.
TEST(SkeletonPose, PlacementAndHeldBones) {
  auto data = fixture_skeleton("hero.json");
  ASSERT_TRUE(data);
  Skeleton sk(data);
  sk.set_placement({200, 300, 1, 1, 0});
  sk.update_world_transform();
  auto eye = sk.bone_position("eye");
  ASSERT_TRUE(eye);
  EXPECT_NEAR(eye->x, 203, 1e-4);
  EXPECT_NEAR(eye->y, 296, 1e-4);

  sk.set_placement({200, 300, 2, 2, 90});  // a quarter turn counter-clockwise on screen
  sk.update_world_transform();
  eye = sk.bone_position("eye");
  EXPECT_NEAR(eye->x, 200 - 8, 1e-4);
  EXPECT_NEAR(eye->y, 300 - 6, 1e-4);
  EXPECT_FALSE(sk.bone_position("nobody"));

  // A held local position wins over the pose until released.
  sk.set_placement({0, 0, 1, 1, 0});
  ASSERT_TRUE(sk.hold_bone_position("eye", 7, 1));
  sk.bone_poses()[data->find_bone("eye")].x = 50;
  sk.update_world_transform();
  EXPECT_NEAR(sk.bone_position("eye")->x, 7, 1e-4);
  EXPECT_NEAR(sk.bone_position("eye")->y, -1, 1e-4);
  sk.release_bone_position("eye");
  sk.bone_poses()[data->find_bone("eye")].x = 50;
  sk.update_world_transform();
  EXPECT_NEAR(sk.bone_position("eye")->x, 50, 1e-4);
  EXPECT_FALSE(sk.hold_bone_position("nobody", 0, 0));
}

namespace {

const eng::gfx::TriVertex* slot_vertices(const SkeletonGeometry& g, const Skeleton& sk,
                                         const std::string& slot) {
  // Slots draw in order, each adding its vertex count; walk to the slot's first vertex.
  size_t at = 0;
  for (int s : sk.draw_order()) {
    int a = sk.slot_attachment(s);
    if (a < 0 || !sk.bone_active(sk.data().slots[s].bone)) continue;
    const Attachment& att = sk.data().attachments[a];
    if (sk.slot_name(s) == slot) return &g.vertices[at];
    at += att.type == AttachmentType::region ? 4 : att.vertex_count;
  }
  return nullptr;
}

}  // namespace

// Region quads honour stripped whitespace and rotated packing; both atlas styles draw the same.
TEST(SkeletonGeometry, RegionQuadsArePlacedFromTheAtlas) {
  for (const char* atlas : {"hero.atlas", "hero38.atlas"}) {
    SCOPED_TRACE(atlas);
    auto data = fixture_skeleton("hero.json", atlas);
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.set_placement({200, 300, 1, 1, 0});
    sk.update_world_transform();
    SkeletonGeometry g;
    sk.build_geometry(g);

    const eng::gfx::TriVertex* head = slot_vertices(g, sk, "head_slot");
    ASSERT_TRUE(head);
    // Quad (-6,-3)..(4,3) around (100, 0) in bone space, then y flipped and moved.
    const float pos[4][2] = {{294, 303}, {294, 297}, {304, 297}, {304, 303}};
    const float u = 2 / 64.0f, v = 4 / 32.0f, u2 = 12 / 64.0f, v2 = 10 / 32.0f;
    const float uv[4][2] = {{u, v2}, {u, v}, {u2, v}, {u2, v2}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(head[i].x, pos[i][0], 1e-4) << i;
      EXPECT_NEAR(head[i].y, pos[i][1], 1e-4) << i;
      EXPECT_NEAR(head[i].u, uv[i][0], 1e-6) << i;
      EXPECT_NEAR(head[i].v, uv[i][1], 1e-6) << i;
    }

    const eng::gfx::TriVertex* arm = slot_vertices(g, sk, "arm_slot");
    ASSERT_TRUE(arm);
    // On bone b1 (10, 0): an 8x4 quad centred there; the rotated region turns its uvs.
    EXPECT_NEAR(arm[0].x, 206, 1e-4);
    EXPECT_NEAR(arm[0].y, 302, 1e-4);
    EXPECT_NEAR(arm[2].x, 214, 1e-4);
    EXPECT_NEAR(arm[2].y, 298, 1e-4);
    const float au = 20 / 64.0f, av = 0, au2 = 24 / 64.0f, av2 = 8 / 32.0f;
    const float arm_uv[4][2] = {{au2, av2}, {au, av2}, {au, av}, {au2, av}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(arm[i].u, arm_uv[i][0], 1e-6) << i;
      EXPECT_NEAR(arm[i].v, arm_uv[i][1], 1e-6) << i;
    }
  }
}

TEST(SkeletonGeometry, WeightedMeshFollowsItsBones) {
  auto data = fixture_skeleton("hero.json");
  ASSERT_TRUE(data);
  Skeleton sk(data);
  sk.set_root_scale(1, 1);
  sk.update_world_transform();
  SkeletonGeometry g;
  sk.build_geometry(g);
  const eng::gfx::TriVertex* body = slot_vertices(g, sk, "body");
  ASSERT_TRUE(body);
  // v0 on b1 alone, v1 half b1 half the turned b2, v2 on the root.
  EXPECT_NEAR(body[0].x, 10, 1e-4);
  EXPECT_NEAR(body[0].y, 0, 1e-4);
  EXPECT_NEAR(body[1].x, 6, 1e-4);
  EXPECT_NEAR(body[1].y, 6, 1e-4);
  EXPECT_NEAR(body[2].x, 0, 1e-4);
  EXPECT_NEAR(body[2].y, 5, 1e-4);
  EXPECT_NEAR(body[0].u, 0.625f, 1e-6);
  EXPECT_NEAR(body[0].v, 0.25f, 1e-6);
  EXPECT_NEAR(body[1].u, 0.75f, 1e-6);

  sk.bone_poses()[data->find_bone("b1")].x = 20;
  sk.update_world_transform();
  g.clear();
  sk.build_geometry(g);
  body = slot_vertices(g, sk, "body");
  EXPECT_NEAR(body[0].x, 20, 1e-4);
  EXPECT_NEAR(body[1].x, 11, 1e-4);
  EXPECT_NEAR(body[2].x, 0, 1e-4);
}

// Batches break on blend mode; colours multiply (the batcher premultiplies them).
TEST(SkeletonGeometry, BatchesColoursAndSkins) {
  auto data = fixture_skeleton("hero.json");
  ASSERT_TRUE(data);
  Skeleton sk(data);
  sk.update_world_transform();
  SkeletonGeometry g;
  sk.build_geometry(g);
  // head, arm, body normal; glow additive; hat hidden (its bone needs a skin that lists it).
  ASSERT_EQ(g.batches.size(), 2u);
  EXPECT_EQ(g.batches[0].blend, BlendMode::normal);
  EXPECT_EQ(g.batches[0].vertex_count, 4u + 4u + 3u);
  EXPECT_EQ(g.batches[0].index_count, 6u + 6u + 3u);
  EXPECT_EQ(g.batches[1].blend, BlendMode::additive);
  const eng::gfx::TriVertex& glow = g.vertices[g.batches[1].first_vertex];
  EXPECT_FLOAT_EQ(glow.g, 1.0f);
  EXPECT_FLOAT_EQ(glow.a, 128 / 255.0f);

  // The game's slot tint multiplies in; reading it back gives what was set.
  ASSERT_TRUE(sk.set_slot_tint("head_slot", Rgba{1, 0, 0, 1}));
  EXPECT_EQ(sk.slot_tint(data->find_slot("head_slot")), (Rgba{1, 0, 0, 1}));
  EXPECT_FALSE(sk.set_slot_tint("nobody", Rgba{}));
  g.clear();
  sk.build_geometry(g, Rgba{1, 1, 1, 0.5f});
  EXPECT_FLOAT_EQ(g.vertices[0].r, 1.0f);
  EXPECT_FLOAT_EQ(g.vertices[0].g, 0.0f);
  EXPECT_FLOAT_EQ(g.vertices[0].a, 0.5f);
  EXPECT_FLOAT_EQ(g.vertices[g.batches[1].first_vertex].a, 64 / 255.0f);

  // A named skin replaces the keyed attachment, falls back to the default skin for the rest,
  // and turns on the bones it lists.
  EXPECT_FALSE(sk.set_skin("blue"));
  ASSERT_TRUE(sk.set_skin("red"));
  int head = sk.slot_attachment(data->find_slot("head_slot"));
  EXPECT_EQ(data->attachments[head].name, "red_head");
  EXPECT_EQ(data->attachments[sk.slot_attachment(data->find_slot("arm_slot"))].name, "arm");
  g.clear();
  sk.build_geometry(g);
  ASSERT_EQ(g.batches.size(), 3u);  // the hat shows now, drawn over the additive glow
  EXPECT_EQ(g.batches[2].vertex_count, 4u);
  ASSERT_TRUE(sk.set_skin(""));
  EXPECT_EQ(data->attachments[sk.slot_attachment(data->find_slot("head_slot"))].name, "head");
}
