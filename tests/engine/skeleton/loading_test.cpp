/*
 * Runs skeleton JSON and atlas text through parse_skeleton and load_skeleton, then checks the
 * returned data or the lines the loader logged. Inline JSON goes straight to parse_skeleton with a
 * label that stands for the file name, while load_skeleton takes a path and looks for the atlas
 * itself. A refused skeleton comes back null with a logged reason; a missing atlas or region still
 * gives data, which then yields no vertices. Tests that expect a log line open a LogCapture before
 * loading, since it collects only what is logged during its lifetime.
 */
#include <gtest/gtest.h>

#include "engine/skeleton/animation_state.h"
#include "tests/engine/skeleton/support.h"

using namespace eng::skeleton;
using skeleton_test::fixture_path;
using skeleton_test::fixture_skeleton;
using skeleton_test::LogCapture;

TEST(SkeletonLoading, MalformedFilesGiveALogLineAndNoSkeleton) {
  // A bare member without braces: a case puts "{" in front, and its raw literal starts with a
  // comma and ends with the closing brace.
  const std::string root = R"("bones":[{"name":"root"}])";
  // In the first mesh case four uv numbers make two vertices, so triangle index 5 lies outside
  // them. In the next, one uv pair against five vertex numbers means a weighted vertex: one bone,
  // index 9, then x, y and weight, while only bone 0 exists.
  struct Case {
    std::string json;
    const char* message;
  } cases[] = {
      {"{\"bones\": [", "parse"},
      {"[1, 2]", "top level"},
      {"{}", "no bones"},
      {R"({"bones":[{"name":"root"},{"name":"c","parent":"ghost"}]})", "missing parent \"ghost\""},
      {R"({"bones":[{"name":"root"},{"name":"other"}]})", "not the root"},
      {R"({"bones":[{"name":"root","x":"ten"}]})", "\"x\" is not a number"},
      {"{" + root + R"(,"slots":[{"name":"s","bone":"ghost"}]})", "missing bone \"ghost\""},
      {"{" + root + R"(,"slots":[{"name":"s","bone":"root","color":"red"}]})", "bad colour"},
      {"{" + root + R"(,"slots":[{"name":"s","bone":"root","blend":"glow"}]})", "unknown blend mode"},
      {"{" + root + R"(,"skins":[{"name":"default","attachments":{"ghost":{}}}]})", "missing slot"},
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0,1,1],"triangles":[0,1,5],"vertices":[0,0,1,1]}}}}]})",
       "outside its vertices"},
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0],"triangles":[],"vertices":[1,9,0,0,1]}}}}]})",
       "missing bone"},
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"linkedmesh","parent":"ghost"}}}}]})",
       "missing parent mesh"},
      {"{" + root + R"(,"animations":{"a":{"bones":{"ghost":{"rotate":[]}}}}})", "missing bone \"ghost\""},
      {"{" + root + R"(,"animations":{"a":{"bones":{"root":{"wobble":[]}}}}})", "unknown bone timeline"},
      {"{" + root + R"(,"animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0.5}]}}}}})",
       "not in time order"},
      {"{" + root + R"(,"animations":{"a":{"bones":{"root":{"rotate":[{"curve":[1,2]},{"time":1}]}}}}})",
       "too few numbers"},
      {"{" + root + R"(,"animations":{"a":{"events":[{"name":"boom"}]}}})", "missing event \"boom\""},
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"s","offset":4}]}]}}})",
       "out of range"},
      // Numbers past the range of the type they become: refused, not cast.
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"boundingbox","vertexCount":1e300,"vertices":[0,0,1,0,1,1]}}}}]})",
       "out of range"},
      {"{" + root +
           R"(,"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,1e300],"vertices":[0,0,1,0,1,1]}}}}]})",
       "out of range"},
      {"{" + root + R"(,"events":{"e":{"int":1e300}}})", "out of range"},
      {R"({"bones":[{"name":"root","rotation":-1e300}]})", "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    EXPECT_EQ(parse_skeleton(c.json, nullptr, "broken.json"), nullptr);
    // The capture is new for each case, so this counts that case's lines alone: one defect, one
    // line. It must be an ASSERT because lines[0] is read below.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("broken.json")) << log.lines[0];
    EXPECT_TRUE(log.contains(c.message)) << log.lines[0];
  }
}

TEST(SkeletonLoading, FilesAreSharedWhileInUse) {
  auto a = load_skeleton(fixture_path("hero.json"));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->drawable);
  EXPECT_EQ(a->version, "4.1.23");
  // Compares pointers, not contents: the second load must return the very object that `a` keeps
  // alive.
  EXPECT_EQ(load_skeleton(fixture_path("hero.json")), a);
  EXPECT_EQ(a->bones.size(), 5u);
  EXPECT_EQ(a->slots.size(), 5u);
  ASSERT_EQ(a->skins.size(), 2u);
  EXPECT_EQ(a->skins[1].name, "red");
  // -1 means not found, and the result is used as an index just below.
  ASSERT_NE(a->find_event("hit"), -1);
  EXPECT_EQ(a->events[a->find_event("hit")].int_value, 3);
  EXPECT_EQ(a->events[a->find_event("hit")].string_value, "pow");

  // The linked mesh takes its parent's vertices and its own region's uvs.
  int copy = a->skins[1].find(a->find_slot("body"), a->find_key("copy"));
  // A negative index means the skin found no such attachment, so the test stops before indexing
  // with it. Three vertices with a u and a v each give the 6 uv numbers expected below.
  ASSERT_GE(copy, 0);
  EXPECT_EQ(a->attachments[copy].vertex_count, 3);
  EXPECT_TRUE(a->attachments[copy].weighted);
  EXPECT_EQ(a->attachments[copy].uvs.size(), 6u);
}

TEST(SkeletonLoading, MissingFilesAndAtlases) {
  LogCapture log;
  EXPECT_EQ(load_skeleton(fixture_path("nothing.json")), nullptr);
  EXPECT_TRUE(log.contains("cannot read the file"));

  // Without its atlas a skeleton still animates (the game waits on its animation ends) but draws nothing.
  auto data = load_skeleton(fixture_path("timing.json"));
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->drawable);
  EXPECT_TRUE(log.contains("cannot read the atlas"));
  Skeleton sk(data);
  SkeletonGeometry g;
  sk.build_geometry(g);
  EXPECT_TRUE(g.vertices.empty());
  AnimationState state(data);
  int ends = 0;
  state.on_complete = [&](int, const std::string&) { ++ends; };
  state.set_animation(0, "half", false);
  state.update(1);
  // The single update has to reach the end of "half" and report it exactly once, even though
  // nothing can be drawn.
  EXPECT_EQ(ends, 1);
}

TEST(SkeletonLoading, RegionsMissingFromTheAtlasAreLeftUndrawn) {
  LogCapture log;
  std::string error;
  // The only region here is "other", so the lookup of "head" fails and has to be logged. The empty
  // vertex list at the end shows that no other attachment found a region either.
  auto atlas = std::make_shared<Atlas>(*Atlas::parse("p.png\nsize: 8,8\nother\nbounds: 0,0,8,8\n", error));
  auto data = parse_skeleton(skeleton_test::read_fixture("hero38.json"), atlas, "hero38.json");
  ASSERT_TRUE(data);
  EXPECT_TRUE(log.contains("region \"head\" is not in the atlas"));
  Skeleton sk(data);
  SkeletonGeometry g;
  sk.build_geometry(g);
  EXPECT_TRUE(g.vertices.empty());
}

// Exports before 3.8 keep skins in one object keyed by skin name.
TEST(SkeletonLoading, OlderSkinObjects) {
  auto data = parse_skeleton(
      R"({"skeleton":{"spine":"3.6.53"},"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"a"}],
          "skins":{"default":{"s":{"a":{"width":4,"height":4}}},"alt":{"s":{"a":{"name":"b","width":2,"height":2}}}}})",
      nullptr, "old.json");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->skins.size(), 2u);
  Skeleton sk(data);
  // The default entry has no "name", so it takes its key "a" as its name.
  EXPECT_EQ(data->attachments[sk.slot_attachment(0)].name, "a");
  // The slot still asks for key "a", but alt's entry under that key is named "b", so changing the
  // skin has to resolve the slot's attachment again.
  ASSERT_TRUE(sk.set_skin("alt"));
  EXPECT_EQ(data->attachments[sk.slot_attachment(0)].name, "b");
}
