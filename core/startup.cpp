/*
 * Start-up has two stages, both hooked into the world by install_startup. At run start the shared
 * records are reset and the skin and colouring values put in. When scene main is created,
 * main_creation_steps fits the view, fills the globals, reads the saved settings and advances the
 * stored counters. That stage runs again on each return to main, so what it assigns replaces what
 * play changed meanwhile, while the counters in the files keep growing.
 */
#include "core/startup.h"

#include <exception>
#include <vector>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/animals.h"
#include "core/app_controller.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/platform.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/gfx/font.h"
#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "skins/skins.h"

// Clears the earlier skin state first, so that apply_skin_at_start begins from empty values.
void skin_setup() {
  global.skin = "";
  global.ny_song = {};
  global.skin_get.reset();
  apply_skin_at_start();
}

void coloringStartupSet() {
  global.ImagesColoringPrevious = "";
  global.imagesColoringAll = {"cat", "pony", "plane"};
  global.imagesCurrent = Array1<std::string>::copy_of(global.imagesColoringAll);
  game::set_power_saving(false);
  // No double tap, and a drag that never starts: colouring taps must reach the picture one by one.
  game::set_gesture("double_tap_time", 0);
  game::set_gesture("drag_distance", 999);
  global.sound = true;
  global.draw_colors = {{160, 255, 255}, {253, 236, 83},  {30, 91, 249},   {255, 171, 45}, {0, 255, 0},
                        {255, 71, 26},   {179, 179, 179}, {253, 204, 255}, {31, 31, 31},   {237, 237, 237},
                        {18, 151, 83},   {169, 37, 245},  {151, 59, 13},   {17, 255, 214}, {224, 74, 161}};
  global.grid = false;
}

namespace {
std::vector<double> animal_numbers() {
  std::vector<double> numbers;
  for (auto& a : kAnimals) numbers.push_back(a.number);
  return numbers;
}

// Takes only the first line of config.bin as JSON. The old config is dropped before anything is
// read, so a missing file or a line that does not parse leaves it empty and start-up goes on.
void read_config() {
  global.config.reset();
  if (!game::files::exists("config.bin")) return;
  auto first = f_read_file("config.bin");
  auto doc = eng::json_in::parse(first, "config.bin");
  if (!doc) {
    eng::log_line("config.bin: the first line is not JSON");
    return;
  }
  global.config = std::move(*doc);
}

void read_popit_flags() {
  // Without the clear, each new entry of main would append the whole list again.
  global.all_popit.clear();
  for (int id = 0; id <= 19; ++id) {
    // Ids 0 and 13 are left out, which leaves 18 pairs. A position is therefore not an id: id 12
    // sits at index 11, id 14 at index 12. A reader should go by the stored id.
    if (id == 0 || id == 13) continue;
    double shown =
        game::ini::read_real("popit_setting.ini", "popit_orginal_image", "id_popit_" + std::to_string(id), 1);
    global.all_popit.emplace_back(id, shown);
  }
}

void make_font(eng::Engine& engine) {
  auto* images = engine.images();
  // Without an image store the font stays as it was.
  if (!images) return;
  auto strip = images->resource("spr_font");
  global.font =
      std::make_shared<eng::gfx::Font>(*images, strip, eng::gfx::FontSpec{U'0', 10, true}, "spr_font");
}
}  // namespace

void main_creation_steps(eng::World& world) {
  setup_view();
  if (auto* controller = world.first<app_controller>()) controller->set_timer(11, eng::kFps);
  global.prev_scene = "main";
  global.scale = 1;
  global.chskin = 0;
  global.loaded_sprites = {};

  global.count_amimals = 20;
  global.postcards_id_arr = Array1<double>::make(Array1<double>::list({2, 3, 5, 6, 8, 12, 14, 18}), true);
  global.mode_index = 0;
  global.up_offset = 20;
  global.snd_cnt = 12;
  global.dance_animal = "";
  global.ham_gym_phrase_id = 1;
  global.hamster_gym_first_enter = true;

  // Made only where the kind is registered, so a build without it still starts. The height uses
  // up_offset, which must be set before this: in a scene 1024 high, y is 512 - 170 - 20 = 322.
  if (eng::kinds::known("btn_placer"))
    world.create("btn_placer", -100, world.scene_height() / 2 - 170 - global.up_offset, 0);

  read_config();
  global.next = false;
  game::set_gesture("double_tap_right_click", 0);

  // Emptied first for the same reason as the pop-it list; the names then follow the order of
  // kAnimals.
  global.anim_names.clear();
  for (auto& a : kAnimals) global.anim_names.emplace_back(a.name);

  // Both handlers only log, so failed reminders cannot stop the steps below, among them the font
  // and the saved counters.
  try {
    if (seams().schedule_reminders) seams().schedule_reminders();
  } catch (const std::exception& e) {
    eng::log_line(std::string("call reminders: ") + e.what());
  } catch (...) {
    eng::log_line("call reminders: scheduling failed");
  }

  if (world.engine()) make_font(*world.engine());

  global.new_song_flag = game::ini::read_real("new_flag.ini", "main", "new_song_flag_ny", 0) > 0.5;

  // Two separate builds of one list: equal here, but a change to one does not reach the other.
  global.phones = animal_numbers();
  global.phonesnew = animal_numbers();
  global.newlist = 1;
  global.numb = "-1";
  global.cnt = -1;

  // Read, add one, write back at once, so the count survives a run that ends abruptly. A missing
  // key counts as 0 and gives 1.
  global.count_rateus = game::ini::read_real("rate_us.ini", "rate_us", "count_rateus", 0) + 1;
  game::ini::write_real("rate_us.ini", "rate_us", "count_rateus", global.count_rateus);

  global.is_unique_user = game::files::exists("new_unique_user.ini");

  const char* kSession = "setting_session";
  // Counts entries of scene main, not launches: a stored 4 becomes 5 here and 6 on the next return
  // to main.
  global.session_counter = game::ini::read_real("setting.ini", kSession, "session_counter", 0) + 1;
  game::ini::write_real("setting.ini", kSession, "session_counter", global.session_counter);
  // With nothing saved yet this flag starts true, while the three after it start false.
  global.is_possibly_send = game::ini::read_bool("setting.ini", kSession, "possible_send", true);
  global.visit_one_dance = game::ini::read_bool("setting.ini", kSession, "visit_one_dance", false);
  global.visit_one_mini_game = game::ini::read_bool("setting.ini", kSession, "visit_one_mini_game", false);
  global.change_round_mode = game::ini::read_bool("setting.ini", kSession, "change_round_mode", false);

  // Has to follow the counter's update, since it reports the new number.
  if (global.is_unique_user) send_event("session_numb", global.session_counter);

  read_popit_flags();
  global.is_entry_qurtet = false;
}

void install_startup(eng::World& world) {
  // reset_global goes first because skin_setup and coloringStartupSet write into the record it
  // resets; run later, it would wipe their values.
  world.add_run_start([](eng::World&) {
    reset_global();
    reset_playback();
    reset_art_registry();
    skin_setup();
    coloringStartupSet();
  });
  world.add_creation_step("main", main_creation_steps);
}
