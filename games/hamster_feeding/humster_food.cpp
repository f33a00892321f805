/*
 * Moves the foods and the table along straight paths and turns a tap into a flight to the hamster.
 * follow starts a food's path and remembers its kind, on_step advances it, and arrive uses the
 * kind to tell a finished slide from a flight that must be reported to the humster. The shared
 * block flag is set by an accepted tap and cleared when the food arrives or a new food is created.
 */
#include "games/hamster_feeding/humster_food.h"

#include <array>
#include <utility>

#include "audio/playback.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/helpers.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "games/hamster_feeding/humster.h"
#include "games/help_hand/help_hand.h"

DINDOLO_KIND(humster_food, "humster_food");
DINDOLO_KIND(table, "table");
DINDOLO_KIND(humster_decor, "humster_decor");
DINDOLO_KIND(humster_room, "humster_room");

bool humster_food::block = false;

bool humster_foods_ready() {
  auto& w = game::world();
  if (w.scene_name() != "humster_eat" || humster_food::block || w.count<humster_food>() != 3) return false;
  bool ready = true;
  w.each<humster_food>(
      [&](humster_food& f) { ready = ready && f.mt_enable && !f.moving() && f.frames >= eng::kFps; });
  return ready;
}

namespace {
constexpr std::array<double, 20> kScales{1,   1, 0.8, 1, 1,   1, 1, 1.5, 1, 1,
                                         0.7, 1, 1,   1, 0.7, 1, 1, 0.6, 1, 0.6};
constexpr double kSlide = 10, kFlight = 20;
constexpr int kHintFirst = 5 * eng::kFps, kHintAgain = 10 * eng::kFps;
}  // namespace

void humster_food::on_create() {
  // This also clears a block left behind by a flight that the scene's end cut short.
  block = false;
  if (!game::files::exists("hungryHumster.demo")) f_write_file("hungryHumster.demo", "");
  set_timer(0, kHintFirst);
}

void humster_food::set_food(int food_id, int table_slot) {
  id = food_id;
  slot = table_slot;
  // food_id must be 0 to 19, as the array is indexed without a check.
  scale = kScales[static_cast<std::size_t>(food_id)];
  const std::string name = "spr_food_" + std::to_string(food_id);
  const std::string path = "asets/hamster_eat/" + name + ".png";
  // Loaded once to learn the size, then again with the origin: a picture 200 by 160 gets its
  // origin at 100, 160. With no size known, the first load stays.
  image = load_sprite(name, path);
  // Standing on the table: the origin at the bottom centre of the picture.
  const ArtSize size = art_size(*this);
  if (size.w > 0) image = load_sprite(name, path, false, 1, size.w / 2, size.h);
  image_xscale = image_yscale = scale;
}

void humster_food::follow(double tx, double ty, double speed, Path kind) {
  path_kind_ = kind;
  path_.start({static_cast<float>(x), static_cast<float>(y)},
              {static_cast<float>(tx), static_cast<float>(ty)}, static_cast<float>(speed),
              [this] { arrive(); });
}

void humster_food::move_food_left(double table_place_x) {
  follow(table_place_x + 135 * slot + 20, y, kSlide, Path::slide);
}

void humster_food::move_right() {
  // ystart follows the back button through the anchor hook, so the way out runs at the current
  // table height.
  y = ystart;
  follow(xstart, ystart, kSlide, Path::slide);
}

void humster_food::on_step() {
  if (++frames > 10000) frames = 0;
  if (!path_.active()) return;
  auto p = path_.step();
  x = p.x;
  y = p.y;
}

// The end of a path: a slide along the table ends quietly; a flight ends in the hamster's mouth.
void humster_food::arrive() {
  // Reset first, so the food no longer counts as flying when food_arrived runs.
  const Path ended = std::exchange(path_kind_, Path::none);
  if (ended != Path::flight) return;  // a slide along the table ends quietly
  down = false;
  if (auto* h = world().first<humster>()) h->food_arrived(*this);
}

void humster_food::on_timer(int n) {
  if (n != 0) return;
  auto& w = world();
  // Each food has this timer. One that finds a hand already there stops without rearming, so the
  // food that made the hand carries the hint on.
  if (w.exists<help_hand>()) return;
  auto& hand = w.create<help_hand>(w.scene_width() * 0.35 + 135, ystart - 50, depth - 10);
  hand.image_yscale = -hand.image_yscale;
  set_timer(0, kHintAgain);
}

void humster_food::on_tap_pressed() {
  if (frames < eng::kFps) return;
  frames = 0;
  if (block) return;
  auto& w = world();
  block = true;
  // No hint may appear during the flight, so the timers of all the foods stop, not just this
  // one's.
  w.each<humster_food>([](humster_food& f) { f.cancel_timer(0); });
  if (!down) {
    w.destroy_all<help_hand>();
    if (cur_music_playing()) cur_music_stop();
    audio_play_soun(switch_food(id), 1, false);
    double tx = x, ty = y;
    if (auto* c = w.first<humster_center>()) {
      tx = c->x;
      ty = c->y + 50;
    }
    depth -= 5;  // in front of the other foods on its way
    follow(tx, ty, kFlight, Path::flight);
    down = true;
  }
  if (auto* h = w.first<humster>()) h->food_chosen();
}

void table::on_create() {
  image = load_sprite("spr_humster_table", "asets/hamster_eat/spr_humster_table.png", false, 1, 50, 0);
}

void table::on_step() {
  if (!path_.active()) return;
  auto p = path_.step();
  x = p.x;
  y = p.y;
}

void table::move_table_left() {
  // Same speed as the foods' slide, whose targets only add the slot offset to this one, so table
  // and foods stay together.
  path_.start({static_cast<float>(x), static_cast<float>(y)},
              {static_cast<float>(world().scene_width() * 0.35), static_cast<float>(y)}, kSlide);
}

void table::move_right() {
  path_.start({static_cast<float>(x), static_cast<float>(y)},
              {static_cast<float>(xstart), static_cast<float>(y)}, kSlide);
}

void humster_room::on_draw() {
  draw_filling_view(*this);
}
