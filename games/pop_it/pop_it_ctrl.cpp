/*
 * Runs the board from on_step: each frame the followed finger's path since the last frame is
 * tested against the unpopped bubbles, and pop_bubble handles the hits. Once a frame finds no
 * bubble left, the reward is created and change_popit picks the next picture and hands the bubbles
 * their new colours. check closes the board until timer 0 fires, while timer 1 drives the hint.
 * The bubbles hold their own state but are drawn from here in two passes, and the shared
 * popit_fx() record is filled on entry and reset on exit.
 */
#include "games/pop_it/pop_it_ctrl.h"

#include <algorithm>
#include <vector>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/platform.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/particle_art.h"
#include "engine/audio/audio.h"
#include "games/help_hand/help_hand.h"
#include "games/pop_it/pop_it_firework.h"
#include "games/pop_it/pop_it_item.h"
#include "games/pop_it/pop_it_original_img.h"
#include "games/pop_it/popit_fx.h"

DINDOLO_KIND(pop_it_ctrl, "pop_it_ctrl");

namespace {
// The board art is 512 px: drawn at 1.1 it is the one size whose 51.2 px grid sits centred on it.
constexpr double kBoardArt = 512;
// A bubble's box (64 px art at 0.8) grown by 10 px on every side.
constexpr double kPopHalf = 64 * pop_it_ctrl::item_scale / 2 + 10;
constexpr int kRandomColourMax = 16581375;

// Does the segment from (x0, y0) to (x1, y1) touch the box? Clipped against the box's slabs.
bool segment_hits_box(double x0, double y0, double x1, double y1, double l, double t, double r, double b) {
  // lo..hi is the part of the segment, as fractions, that lies inside the slabs so far. From (0,
  // 0) to (100, 0), a box spanning x 40 to 60 and y -10 to 10 leaves 0.4..0.6, a hit even though
  // neither end is inside.
  double lo = 0, hi = 1;
  const double d[2] = {x1 - x0, y1 - y0}, p[2] = {x0, y0}, mn[2] = {l, t}, mx[2] = {r, b};
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0) {
      // No movement on this axis: a division by zero is avoided and the position alone decides. A
      // finger at rest is tested as a point this way.
      if (p[a] < mn[a] || p[a] > mx[a]) return false;
      continue;
    }
    double t0 = (mn[a] - p[a]) / d[a], t1 = (mx[a] - p[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return false;
  }
  return true;
}

std::string setting_key(int id) {
  return "id_popit_" + std::to_string(id);
}
}  // namespace

bool pop_it_accepts_pops() {
  auto& w = game::world();
  auto* c = w.first<pop_it_ctrl>();
  return c && c->check && !w.exists<pop_it_original_img>();
}

// 281.6 px left of the scene's centre. The first column stands one 51.2 px step in, at -230.4, and
// the tenth at +230.4.
double pop_it_ctrl::board_left() const {
  return world().scene_width() / 2.0 - kBoardArt * board_scale / 2;
}
double pop_it_ctrl::board_top() const {
  return world().scene_height() / 2.0 - kBoardArt * board_scale / 2;
}

int pop_it_ctrl::cell_colour(const PopitPictures& pictures, int row, int col, std::string* why) const {
  if (auto c = pictures.cell(picture_idx, row, col, why)) return *c;
  return game::irandom(0, kRandomColourMax);
}

void pop_it_ctrl::on_create() {
  mt_global = true;
  setup_view();
  board_ = load_sprite("spr_pop_it_bg", "asets/pop_it/spr_pop_it_bg.png");
  raised_ = load_sprite("spr_pop_it_item_0", "asets/pop_it/spr_pop_it_item_0.png");
  popped_ = load_sprite("spr_pop_it_item_1", "asets/pop_it/spr_pop_it_item_1.png");
  set_timer_seconds(1, 2);
  check = true;
  restart = false;
  drag_by = -1;
  pops = 0;
  // Picks picture_idx through on_user_event(1), so it must come before the cells are painted, the
  // event is sent and the drawing is preloaded.
  raise(1);

  const PopitPictures pictures = PopitPictures::load();
  int unreadable = 0;
  std::string first_why;
  for (int i = 0; i < items_cnt; ++i) {
    for (int j = 0; j < items_cnt; ++j) {
      auto& b = world().create<pop_it_item>(board_left() + image_size * (j + 1),
                                            board_top() + image_size * (i + 1), depth);
      b.idx_x = j;
      b.idx_y = i;
      b.number = i * items_cnt + j;
      // Declared afresh for each cell: cell() writes it only on failure, so a non-empty reason
      // marks a random colour.
      std::string why;
      b.color_pop = cell_colour(pictures, i, j, &why);
      b.new_color_pop = b.color_pop;
      if (!why.empty() && unreadable++ == 0) first_why = why;
    }
  }
  if (unreadable > 0)
    dlog("popit pictures: " + std::to_string(unreadable) + " cells of picture " +
         std::to_string(picture_idx) + " unreadable, painted at random (" + first_why + ")");

  bursts_ = eng::create_particles(world(), popit_depth::bubble_burst).id();
  audio_play_soun("en_popit_enter", 1, false);
  send_event("popit", std::to_string(picture_idx), "enter");

  PopitFx& fx = popit_fx();
  fx = make_popit_fx();
  fx.burst_system = eng::create_particles(world(), popit_depth::firework_burst).id();
  preload_drawing();
  // The pop and the fanfare are decoded now rather than in the frame they first sound.
  if (game::has_audio())
    for (const char* name : {"snd_pop", "snd_pop_win"}) game::audio().load_builtin(name);
}

void pop_it_ctrl::preload_drawing() const {
  load_popit_drawing(picture_idx);
}

void pop_it_ctrl::on_user_event(int n) {
  if (n != 1) return;
  global.all_popit = array_shuffle(global.all_popit);
  // The list was just shuffled, so the first unshown entry is a random one. The reference matters:
  // the mark has to land in the shared list, or the same picture could be picked again while
  // others are left.
  for (auto& [id, not_shown] : global.all_popit) {
    if (not_shown <= 0.5) continue;
    not_shown = 0;
    picture_idx = static_cast<int>(id);
    game::ini::write_real("popit_setting.ini", "popit_orginal_image", setting_key(picture_idx), 0);
    return;
  }
  // Every picture has been shown: any of them, read the old way (0 is 1, 13 is 14).
  picture_idx = game::irandom(0, 17);
  // 0 and 13 are never chosen here, and 1 and 14 each have two of the eighteen draws.
  if (picture_idx == 0) picture_idx = 1;
  if (picture_idx == 13) picture_idx = 14;
}

void pop_it_ctrl::on_press_anywhere() {
  if (drag_by != -1) return;
  drag_by = mt_devId_p;
  // Otherwise the first pass would sweep a line from where the previous finger was.
  have_last_ = false;
}

void pop_it_ctrl::on_release_anywhere() {
  drag_by = -1;
}

void pop_it_ctrl::on_step() {
  auto& in = engine().input();
  const bool following = drag_by != -1;
  const double fx = following ? in.x(drag_by) : 0, fy = following ? in.y(drag_by) : 0;
  const double px = have_last_ ? last_x_ : fx, py = have_last_ ? last_y_ : fy;
  const bool reward = world().exists<pop_it_original_img>();
  bool full = true;
  world().each<pop_it_item>([&](pop_it_item& b) {
    if (b.pop) return;
    // Cleared before any pop, so the frame that pops the last bubble still counts as not full;
    // completion is noticed a frame later.
    full = false;
    if (!following || !check || reward) return;
    // The box is 71.2 px wide on a 51.2 px grid, so neighbours overlap by 20 px and a touch
    // between them can pop up to four.
    if (segment_hits_box(px, py, fx, fy, b.x - kPopHalf, b.y - kPopHalf, b.x + kPopHalf, b.y + kPopHalf))
      pop_bubble(b);
  });
  last_x_ = fx;
  last_y_ = fy;
  have_last_ = following;

  // The bubbles are still popped just after a completion; check and the reward keep that from
  // counting as a second one.
  if (full && check && !reward) restart = true;
  if (restart) {
    // Created before change_popit, which overwrites picture_idx with the next picture.
    pop_it_original_img::create_for(world(), picture_idx, world().scene_width() / 2.0,
                                    world().scene_height() / 2.0);
    change_popit();
  }

  if (game::platform() == game::Platform::desktop && in.key_pressed(eng::key_char('f'))) {
    const double cx = world().scene_width() / 2.0, cy = world().scene_height() / 2.0;
    launch_firework_ring(world(), cx - 150, cy - 150);
    launch_firework_ring(world(), cx + 150, cy + 150);
  }
}

void pop_it_ctrl::pop_bubble(pop_it_item& b) {
  ++pops;
  // A board of 100 bubbles sends ten of these, and as pops is not reset between pictures the
  // second board starts at pop_110.
  if (pops % 10 == 0) send_event("popit", std::to_string(picture_idx), "pop_" + std::to_string(pops));
  b.pop = true;
  set_timer_seconds(1, 7);
  world().destroy_all<help_hand>();
  if (auto* bursts = eng::find_particles(world(), bursts_))
    bursts->create(popit_fx().bubble_burst, static_cast<float>(b.x), static_cast<float>(b.y), 15,
                   eng::gfx::Color::from_int(static_cast<uint32_t>(b.color_pop)));
  snd("snd_pop");
}

void pop_it_ctrl::change_popit() {
  check = false;
  const PopitPictures pictures = PopitPictures::load();
  if (!pictures.parsed()) dlog("error in stage parse json: " + pictures.error());
  raise(1);
  int unreadable = 0;
  std::string first_why;
  world().each<pop_it_item>([&](pop_it_item& b) {
    std::string why;
    // color_pop keeps the old colour, which on_draw still uses for popped bubbles; the new one
    // waits beside it.
    b.new_color_pop = cell_colour(pictures, b.idx_y, b.idx_x, &why);
    if (!why.empty() && unreadable++ == 0) first_why = why;
    b.begin_anim = true;
  });
  if (unreadable > 0)
    dlog("error in clean popit: " + first_why + " (" + std::to_string(unreadable) + " cells of picture " +
         std::to_string(picture_idx) + " painted at random)");
  snd("snd_pop_win");
  // Pops are taken again after 90 frames, 1.5 s, provided the reward is gone by then.
  set_timer(0, 90);
  set_timer_seconds(1, 12);
  restart = false;
}

void pop_it_ctrl::on_timer(int n) {
  if (n == 0) check = true;
  if (n == 1) {
    show_hint();
    set_timer_seconds(1, 7);
  }
}

void pop_it_ctrl::show_hint() {
  std::vector<pop_it_item*> unpopped;
  world().each<pop_it_item>([&](pop_it_item& b) {
    if (!b.pop) unpopped.push_back(&b);
  });
  if (unpopped.empty() || world().exists<help_hand>()) return;
  auto* b = unpopped[static_cast<std::size_t>(game::irandom(0, static_cast<int>(unpopped.size()) - 1))];
  world().create<help_hand>(b->x, b->y, popit_depth::hint);
}

void pop_it_ctrl::clear_bursts() {
  if (auto* bursts = eng::find_particles(world(), bursts_)) bursts->clear();
}

void pop_it_ctrl::on_draw() {
  const double cx = world().scene_width() / 2.0, cy = world().scene_height() / 2.0;
  if (art_exists(board_)) draw_sprite_mode(board_, 0, cx, cy, board_scale, board_scale, 0, 0xFFFFFF, 1);
  // Raised bubbles first, then the popped ones: two images, two batches, whatever the board shows.
  for (bool popped : {false, true}) {
    const eng::Art& art = popped ? popped_ : raised_;
    if (!art_exists(art)) continue;
    world().each<pop_it_item>([&](pop_it_item& b) {
      if (b.pop != popped || b.image_alpha <= 0) return;
      draw_sprite_mode(art, 0, b.x, b.y, b.image_xscale, b.image_yscale, 0, popped ? b.color_pop : 0xFFFFFF,
                       std::min(1.0, b.image_alpha));
    });
  }
}

void pop_it_ctrl::on_scene_end() {
  PopitFx& fx = popit_fx();
  if (auto* burst = popit_burst_system(world())) burst->clear();
  eng::destroy_particles(world(), fx.burst_system);
  // The shared record outlives this scene, so its system id is dropped along with the system.
  fx = PopitFx{};
}
