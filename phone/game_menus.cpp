/*
 * Runs the pop-up menus over the phone: a frame listing games or dances, and a second frame for
 * the drawing games. Each frame makes its own entries and admits them to its modal, so that they
 * still hear touches. A pressed entry shrinks, sets the frame's choice_pending and acts a few
 * steps later; while the flag is set, the frame neither closes nor takes another choice. A press
 * outside a frame closes it, and so does the end of the scene.
 */
#include "phone/game_menus.h"

#include <array>
#include <cmath>

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/modal.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/view.h"
#include "drawing/neon/neon_btn.h"
#include "drawing/prompts/pull_prompt.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "phone/menu_buttons.h"
#include "phone/panel.h"

DINDOLO_KIND(frame_btn, "frame_btn");
DINDOLO_KIND(game_btn, "game_btn");
DINDOLO_KIND(neon_frame_btn, "neon_frame_btn");

namespace {
// Counted in steps, 60 to the second, so an untouched menu closes after 12 seconds.
constexpr int kTimeOut = 12 * 60;
// Long enough for the pressed entry to be seen shrinking before it acts.
constexpr int kChoiceDelay = 5;
constexpr int kHintFirst = 10 * 60;
constexpr int kHintAgain = 390;  // 6.5 s

struct GameEntry {
  double dx, dy;
  const char* room;
  const char* scene;
};
// The games menu by entry: where it stands beside the frame's middle, and where it leads.
constexpr std::array<GameEntry, 6> kGames{{
    {0, 70, "room_hamster_run", "hamster_run"},
    {0, -70, "room_hamster_eat", "humster_eat"},
    {140, -70, "room_hamster_gym", "hamster_gym"},
    {-140, 70, "rm_pop_it", "pop_it"},
    {140, 70, "rm_live_coloring", "live_coloring"},
    {-140, -70, nullptr, nullptr},  // the drawing-games menu
}};
// The dance menu lists the dances in this order.
constexpr std::array<int, 8> kDanceOrder{7, 0, 1, 2, 3, 4, 5, 6};

// Kept in memory because the flag is asked for on every draw of the entry, while the answer lies
// in a settings file.
bool drawing_games_new_cache = false;

// The rate check of the desktop build waits for the menus too; a direct test, since menu_frame_open()
// itself asks this seam.
const bool kSeam = [] {
  // has_engine() is tested first, since game_menu_open() needs a world to look in.
  seams().menu_frame_open = [] { return game::has_engine() && game_menu_open(); };
  return true;
}();

// Half the drawn size of an entity's picture.
struct Half {
  double w, h;
};
Half half_drawn(const eng::Entity& e) {
  auto size = art_size(e);
  // A mirrored picture has a negative scale; the absolute value keeps its half size positive.
  return {size.w * std::fabs(e.image_xscale) / 2, size.h * std::fabs(e.image_yscale) / 2};
}

bool inside_shrunk(const eng::Entity& e, double px, double py, double shrink_x, double shrink_y) {
  auto half = half_drawn(e);
  // With a half width of 200 and a shrink of 20, only points less than 180 from the middle count
  // as inside.
  return px > e.x - half.w + shrink_x && px < e.x + half.w - shrink_x && py > e.y - half.h + shrink_y &&
         py < e.y + half.h - shrink_y;
}

// Over the whole window, however far a tablet or a desktop window reaches past the phone.
void dim_the_phone() {
  dim_window(0.5);
}

void remove_menu_frames() {
  auto& w = game::world();
  w.destroy_all<game_btn>();
  w.destroy_all<frame_btn>();
}

// Sets the flag for this run and stores it for later ones.
void note_visit(bool& flag, const char* key) {
  flag = true;
  game::ini::write_real("setting.ini", "setting_session", key, 1);
}

frame_btn* open_frame() {
  return game::world().first<frame_btn>();
}

// A game still to come: its entry clicked, and the menu stays open for another choice.
bool scene_built(const char* scene) {
  if (game::world().scene_exists(scene)) return true;
  dlog(std::string("game_btn: no scene ") + scene + " in this build yet");
  // Without this the frame would go on ignoring presses, waiting for a choice that leads nowhere.
  if (auto* frame = open_frame()) frame->choice_pending = false;
  return false;
}
}  // namespace

bool game_menu_open() {
  auto& w = game::world();
  return w.exists<frame_btn>() || w.exists<neon_frame_btn>();
}

bool drawing_games_new() {
  return drawing_games_new_cache;
}

void refresh_drawing_games_new() {
  // One unvisited drawing game is enough to show the flag; a missing entry reads as 0, not
  // visited.
  drawing_games_new_cache = game::ini::read_real("draw_neon.ini", "visited", "neon", 0) < 0.5 ||
                            game::ini::read_real("draw_neon.ini", "visited", "bengal", 0) < 0.5;
}

void draw_new_flag(double x, double y, double xscale, double yscale) {
  draw_sprite_mode(builtin_sprite("spr_new_flag"), 0, x, y, xscale, yscale, 0, 0xFFFFFF, 1);
}

// ---- frame_btn ---------------------------------------------------------------------------------------

void frame_btn::on_create() {
  mt_global = true;
  // Only the menu and its entries hear touches while it is open; the phone is left as it was.
  modal::open(*this);
  image = asset_add_includes("spr_frame_menu.png");
  image_speed = 0;
  image_xscale = 0.75;
  image_yscale = 0.8;
  set_timer(1, kTimeOut);
}

void frame_btn::on_step() {
  // The entries depend on btn_type, so they are made in a step and not in on_create; clearing init
  // makes them once only.
  if (!init) return;
  init = false;
  build_entries();
}

void frame_btn::build_entries() {
  auto make = [&](double ex, double ey, int idx, const std::string& file) {
    auto& b = world().create<game_btn>(ex, ey, -5510);
    b.btn_type = btn_type;
    b.game_idx = idx;
    b.image = asset_add_includes(file);
    // An entry that is not admitted would be shut out of touches by the frame's own modal.
    modal::admit(*this, b);
  };
  if (btn_type == "games") {
    for (int i = 0; i < static_cast<int>(kGames.size()); ++i)
      make(world().scene_width() / 2 + kGames[i].dx, y + kGames[i].dy, i,
           "spr_game_btn_" + std::to_string(i) + ".png");
    return;
  }
  image_yscale = 1.05;
  // The column distance comes from the frame's drawn width, so it has to be taken after the scale
  // is set.
  const double third = art_size(*this).w * image_xscale / 3;
  for (int i = 0; i < static_cast<int>(kDanceOrder.size()); ++i) {
    double ex = x;
    // Three columns, the outer ones drawn in by 15. Entries 0, 3 and 6 go left, 2 and 5 right, and
    // the others stay in the middle, so the last row holds only two.
    if (i % 3 == 0) ex = x - third + 15;
    if (i == 2 || i == 5) ex = x + third - 15;
    // i picks the place and the picture, the table the dance: the first entry starts dance 7. The
    // rows stand at y - 125, y and y + 125.
    make(ex, y - 125 + 125 * (i / 3), kDanceOrder[static_cast<size_t>(i)],
         "spr_dance_btn_" + std::to_string(i) + ".png");
  }
}

void frame_btn::on_press_anywhere() {
  if (choice_pending) return;
  // The margin makes a press on the frame's very edge count as outside: 20 at the sides, 10 at top
  // and bottom.
  if (inside_shrunk(*this, mt_mouse_x, mt_mouse_y, 20, 10)) return;
  remove_menu_frames();
}

void frame_btn::on_timer(int n) {
  if (n != 1) return;
  // A choice already made still acts; the menu goes with it.
  if (choice_pending) {
    // Looks again on the next step, until the choice has acted or been given up.
    set_timer(1, 1);
    return;
  }
  remove_menu_frames();
}

void frame_btn::on_scene_end() {
  destroy();
}

void frame_btn::on_draw() {
  dim_the_phone();
  draw_self();
}

// ---- game_btn ----------------------------------------------------------------------------------------

void game_btn::on_create() {
  image_speed = 0;
  push_button::on_create();
  // Set after the base on_create so that both the drawn and the resting scale start at 1.
  image_xscale = image_yscale = 1;
  image_xscale_ = image_yscale_ = 1;
  // -1 means that no finger is being followed.
  drag_by = -1;
}

void game_btn::on_step() {
  image_xscale = image_xscale_;
  image_yscale = image_yscale_;
}

void game_btn::on_press_anywhere() {
  auto* frame = open_frame();
  if (frame && frame->choice_pending) return;
  if (drag_by < 0) drag_by = mt_devId_p;
  // For entries at 0 and 140, a press at 70 is 70 from the left one, which refuses it, and -70
  // from the right one, which takes it.
  const double dx = mdx(drag_by) - x, dy = mdy(drag_by) - y;
  // Neighbours stand 140 apart: a press on the line between two belongs to one of them only.
  if (dx < -70 || dx >= 70 || dy < -60 || dy >= 60) return;
  snd("snd_click");
  if (image_xscale_ < 0.95) return;
  image_xscale_ -= 0.05;
  image_yscale_ -= 0.05;
  set_timer(0, kChoiceDelay);
  // From here on the other entries and the frame ignore presses until this choice acts.
  if (frame) frame->choice_pending = true;
}

void game_btn::on_release_anywhere() {
  if (mt_devId_r == drag_by) drag_by = -1;
  // Any finger's release restores the size, while drag_by is let go only by the finger it follows.
  image_xscale_ = image_yscale_ = 1;
}

void game_btn::on_user_event(int n) {
  if (n != 0) return;
  if (btn_type == "dance") {
    choose_dance();
  } else {
    choose_game();
  }
}

void game_btn::choose_game() {
  const auto& entry = kGames[static_cast<size_t>(game_idx)];
  // A null scene marks the drawing games, which open a second menu in place of this one instead of
  // leaving the phone.
  if (!entry.scene) {
    note_visit(global.visit_one_mini_game, "visit_one_mini_game");
    remove_menu_frames();
    world().create<neon_frame_btn>(world().scene_width() / 2, world().scene_height() / 2, -10300);
    return;
  }
  // Checked before the event and the visit are recorded, so a game that cannot open leaves no
  // trace of having been entered.
  if (!scene_built(entry.scene)) return;
  send_event(entry.room, "enter", "main_menu");
  note_visit(global.visit_one_mini_game, "visit_one_mini_game");
  world().go_to(entry.scene);
}

void game_btn::choose_dance() {
  if (!scene_built("dance")) return;
  note_visit(global.visit_one_dance, "visit_one_dance");
  // game_idx already holds the dance's own number from the order table, not its place in the menu.
  global.dance_id = game_idx;
  world().go_to("dance");
}

void game_btn::on_scene_end() {
  destroy();
}

void game_btn::on_draw() {
  draw_self();
  // Entry 5 is the one that leads to the drawing games.
  if (btn_type == "games" && game_idx == 5 && drawing_games_new()) draw_new_flag(x + 50, y - 50, 1, 1);
}

// ---- neon_frame_btn ----------------------------------------------------------------------------------

void neon_frame_btn::on_create() {
  mt_global = true;
  modal::open(*this);
  auto& hand = world().create<pull_prompt>(x, y, -10400);
  hand.is_random = false;
  // The hand is kept by id and looked up again on destruction, which copes with its having gone
  // first.
  prompt = hand.id();
  if (auto* sm = global.sound_manager.get()) {
    sm->_stop_voice();
    sm->play_file_snd("nd_tutorial_1", true);
  }
  // The first hint comes after 10 seconds; on_timer then repeats it every 6.5.
  set_timer(0, kHintFirst);
  image = load_sprite("spr_neon_menu_frame", "asets/game_icons/spr_neon_menu_frame.png");
  image_speed = 0;
  image_xscale = 0.9;
  image_yscale = 1.1;
  const std::array<const char*, 2> skeletons{"spr_racoon_anim", "sp_frog_anim"};
  for (int i = 0; i < 2; ++i) {
    // Both buttons stand at the frame's own middle and are told apart by index and skeleton.
    auto& b = world().create<neon_btn>(x, y, -10310);
    b.index = i;
    b.image = builtin_skeleton(skeletons[static_cast<size_t>(i)]);
    b.image_xscale = b.image_yscale = 0.9;
    modal::admit(*this, b);
  }
  // The raccoon's picture stands left of the shared middle and the frog's right of it.
  hand.add_pull<tap_prompt_coord>([] { return true; }, x - 70, y);
  hand.add_pull<tap_prompt_coord>([] { return true; }, x + 70, y);
}

void neon_frame_btn::on_press_anywhere() {
  // No margin here: the whole drawn frame counts as inside, and only a press beyond it closes the
  // menu.
  if (choice_pending || inside_shrunk(*this, mt_mouse_x, mt_mouse_y, 0, 0)) return;
  world().destroy_all<neon_btn>();
  destroy();
}

void neon_frame_btn::on_timer(int n) {
  if (n != 0) return;
  if (auto* sm = global.sound_manager.get()) sm->play_file_snd("nd_tutorial_hint", true);
  set_timer(0, kHintAgain);
}

void neon_frame_btn::on_destroy() {
  // Done here because closing by a press and leaving the scene both end in destroy().
  if (auto* hand = world().find_entity(prompt)) hand->destroy();
  // The hint may be speaking too; neither goes on over the phone.
  if (auto* sm = global.sound_manager.get()) sm->_stop({"nd_tutorial_1", "nd_tutorial_hint"}, true);
}

void neon_frame_btn::on_scene_end() {
  destroy();
}

void neon_frame_btn::on_draw() {
  // Dimmed first, so that the frame itself stays bright on top.
  dim_the_phone();
  draw_self();
}
