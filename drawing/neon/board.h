#pragma once
// What the neon board and the sparkler board share: the plates and the areas between them, the rain
// and star particles, and the spoken tutorial with its encouragements.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/app/entity.h"
#include "engine/fx/particles.h"

// A colour as the boards' tables give it: 24 bits, red in the low byte.
inline constexpr uint32_t rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// The dark board between a top plate and a bottom plate, laid out in the visible view.
struct BoardLayout {
  double margin = -5;
  eng::Art plate_up, plate_down;
  double up_w = 0, up_h = 0, down_w = 0, down_h = 0;
  double plate_up_x = 0, plate_up_y = 0, plate_down_x = 0, plate_down_y = 0;
  // Where strokes are made (edges included), and where a stroke may start.
  double board_l = 0, board_t = 0, board_r = 0, board_b = 0;
  double press_l = 0, press_r = 0;

  bool in_board(double x, double y) const {
    return x >= board_l && x <= board_r && y >= board_t && y <= board_b;
  }
  bool in_press(double x, double y) const {
    return x >= press_l && x <= press_r && y >= board_t && y <= board_b;
  }
};

// Loads both plates (the bottom one from bottom_path) and lays the board out; inset narrows the board
// area on both sides.
BoardLayout make_board_layout(const std::string& bottom_path, double inset);

// Creates the back button at the left end of the top plate.
void place_back_button(const BoardLayout& layout);

// The sides of the board's frame, from the top plate down to the bottom plate at the board's left and
// right edges: with the plates they frame the dark board, which then never meets a window's edge (a
// tall phone shows it right across). On a wider view the phone's background shows beyond the frame.
class board_sides : public eng::Entity {
 public:
  eng::Art rail;
  double left = 0, right = 0, top = 0, bottom = 0;
  void on_draw() override;
};
// Both sides for this layout, under the plates.
void place_board_sides(const BoardLayout& layout);

// Rain drops and stars over the board, in bursts only.
class BoardFx {
 public:
  // One particle system for both, or a system each (the sparkler board keeps them apart).
  void create(const BoardLayout& layout, bool separate_systems);
  void rain(int count);
  void stars(int count);
  void release();

 private:
  eng::EntityId rain_host_, star_host_;
  std::shared_ptr<eng::fx::ParticleType> rain_type_, star_type_;
  eng::fx::EmitterId rain_emitter_, star_emitter_;
};

// The spoken side of a board: the cloud and star tutorials once a visit, and "well done" lines
// alternating, at most one every five seconds.
struct BoardVoices {
  bool cloud_tutor = false;
  bool star_tutor = false;
  bool do_inspiration = true;
  int prev_inspiration_idx = 0;

  static bool playing(std::initializer_list<const char*> names);
  static void say(const char* name);
  // Opens the lines a board says later, at its set-up: a line opened mid-stroke would stall that frame
  // while it is decoded.
  static void get_ready();
  // nd_tutorial_3 and a pointing hand on the cloud.
  void cloud_tutorial(double cloud_x, double cloud_y);
  // nd_tutorial_4 and a mirrored pointing hand on the star.
  void star_tutorial(double star_x, double star_y);
  // inspiration_1 or _2, never the one said last; timer 1 of `owner` allows the next in 5 seconds.
  void inspire(eng::Entity& owner);
};
