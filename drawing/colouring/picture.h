#pragma once
// The live-colouring picture: a skeleton made of numbered regions that the child colours by tapping,
// drawn through the colouring shader, and brought to life (its animation with its sound) once most of
// it is coloured. It is the scene's controller: it makes the frame, the buttons, the help map and the
// hint hands, and keeps the colours in saves/<picture>.map.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/colouring/fill_analysis.h"
#include "drawing/colouring/fill_maps.h"
#include "drawing/colouring/snapshot.h"
#include "engine/app/entity.h"
#include "engine/audio/audio.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/image.h"

// The colouring picture is up and its frame takes presses (what scripts wait for: "coloring_ready").
bool coloring_ready();

// The one-eighth copy of the picture that the hint search draws; never shown.
class scn_help_map1 : public eng::Entity {
 public:
  double scene_pos_x = 0, scene_pos_y = 0, scene_width = 0, scene_height = 0;
  void on_draw() override {}
};

class scene : public eng::Entity {
 public:
  static constexpr std::uint32_t kWhite = 0xFFFFFF;
  static constexpr double kScale = 0.97;

  std::string picture;  // "cat", "pony", "plane"
  std::bitset<512> prest_slots;
  int scene_col_cnt = 0;
  std::array<std::uint32_t, colouring::kRegions> colors{};
  std::vector<float> col_tar = std::vector<float>(colouring::kRegions * 3, 1.0f);
  std::bitset<colouring::kRegions> scene_hit_t;
  int scene_hit_cnt = 0;
  bool fade = false;
  int fade_idx = 255;
  double fade_rad = 0, fade_posx = 0, fade_posy = 0;
  std::array<float, 3> fade_col{1, 1, 1};
  bool live = false;
  bool is_one_play_prestart = true;
  std::string snd_action;
  eng::audio::Voice snd_action_id;
  double timer_for_help_next_btn = 0;
  bool changed = false;
  bool save_col = false;
  int step_cnt = 0;
  colouring::RegionCounts colors_count{};

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_animation_end(int track) override;
  void on_draw() override;
  void on_scene_end() override;
  void on_destroy() override;

  // A press the frame handed over: paints the region under it with the palette colour.
  void paint_at(double tx, double ty);
  // The play button's action.
  void play_stop_pressed();
  // The point of the lowest present, still white region from `from` upward, or nothing.
  std::optional<colouring::HintPoint> get_not_pained_part_xy(int from = 0);
  std::string map_path() const { return "saves/" + picture + ".map"; }
  std::string counts_path() const { return picture + "pix_cnt"; }
  std::string snapshot_path() const { return "save_" + picture + ".png"; }
  bool animating() const { return image_speed != 0; }
  // Draws the coloured picture off screen, reads it back and hands it to the writer (the draw loop
  // calls it 15 frames after a tap).
  void take_snapshot();
  // Waits until the snapshots handed to the writer are on disk.
  void wait_for_snapshots() { snapshots_.finish(); }

 private:
  void choose_picture();
  void read_regions();
  void load_colours();
  void load_counts();
  void draw_background_around_window();
  void rebuild_col_tar();
  void complete();
  void save_colours();
  void clear_picture();
  void start_animation();
  void stop_animation();
  void enable_touch(bool on);
  void periodic_hint();
  void colour_pick_hint();
  void draw_coloured();

  colouring::FillMaps maps_;
  colouring::SnapshotWriter snapshots_;
  eng::EntityId help_map_;
  eng::gfx::CanvasId snapshot_canvas_;
  std::vector<std::pair<std::string, int>> region_slots_;  // slot name, region number
  long faded_frame_ = -1;
};
