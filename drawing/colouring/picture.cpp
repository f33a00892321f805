/*
 * Runs one colouring picture from setup to save. Setup tints the numbered slots, fills colors from
 * the saved map, and derives col_tar, the float copy given to the shader. A tap goes through
 * paint_at, which recolours one region, starts the fade and arms the snapshot countdown; on_draw
 * advances both. Colouring the last region leads, through timer 2 and numbered user events, to the
 * animation and its sound. colors, prest_slots, scene_hit_t and scene_hit_cnt describe the same
 * progress and have to be kept in step.
 */
#include "drawing/colouring/picture.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/protected_map.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/touch.h"
#include "core/view.h"
#include "drawing/colouring/colouring_shaders.h"
#include "drawing/colouring/frame.h"
#include "drawing/colouring/help_hand.h"
#include "drawing/colouring/palette.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/io/log.h"

DINDOLO_KIND(scene, "scene");
DINDOLO_KIND(scn_help_map1, "scn_help_map1");

namespace {
using colouring::kRegions;

constexpr const char* kIni = "new_game";
constexpr const char* kSection = "coloring";
constexpr int kFirstHintFrames = 300;
constexpr int kHintFrames = 420;
constexpr int kCompletionFrames = 150;
constexpr int kSnapshotFrames = 15;
// From 8, growing by 1.4 a frame, the radius is about 889 after 14 frames and about 1245 after 15,
// which passes 1024 and ends the fade.
constexpr double kFadeStart = 8, kFadeGrowth = 1.4, kFadeEnd = 1024;
constexpr double kPlayShowsAt = 0.7;
constexpr int kPlayFadeSteps = 20;  // opacity 0.05 a frame
// The window the picture shows through, laid out on an 800 x 1024 background whose middle stands at
// the picture's place + (8, -45).
constexpr int kWindowCanvasW = 800, kWindowCanvasH = 1024;
constexpr eng::gfx::RectF kWindow{132.5f, 265.5f, 667.5f - 132.5f, 848.0f - 265.5f};
constexpr double kWindowDx = 8, kWindowDy = -45;
constexpr eng::gfx::Color kStripColour{246, 229, 189};

eng::gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}
SoundManager* sounds() {
  return global.sound_manager.get();
}

void stop_sounds(std::initializer_list<std::string> names) {
  if (auto* s = sounds()) s->_stop(std::vector<std::string>(names));
}
}  // namespace

bool coloring_ready() {
  // The engine is tested before the world is asked for, so a call made without an engine simply
  // gives false.
  if (!game::has_engine()) return false;
  auto& w = game::world();
  auto* frame = w.first<alive_coloring_frame>();
  return w.exists<scene>() && frame && frame->down && frame->mt_enable;
}

// ---- scene start -----------------------------------------------------------------------------------

void scene::on_create() {
  choose_picture();
  image = asset_add_includes("anim_scene_" + picture + ".json");
  eng::set_animation(*this, "start", true);
  image_speed = 0;

  // The frame has to exist before the help map is set up, because the help map takes its search
  // rectangle from the frame.
  world().create<alive_coloring_frame>(x + 10, y, -100);
  image_xscale = image_yscale = kScale;
  timer_for_help_next_btn = kFirstHintFrames;
  game::ini::write_real(kIni, kSection, "flag_new_" + picture, 0);
  snd_action = "snd_" + picture + "_action";
  live = false;

  // Position and scale both shrink to one eighth, as if the whole view were reduced: x = 400
  // becomes 50 and the scale 0.97 becomes 0.12125.
  auto& help = world().create<scn_help_map1>(x * 0.125, y * 0.125, 0);
  help.image = image;
  help.image_xscale = help.image_yscale = image_xscale * 0.125;
  help.image_speed = 0;
  help.visible = false;
  eng::set_animation(help, "start", true);
  if (auto* frame = world().first<alive_coloring_frame>()) {
    help.scene_pos_x = frame->left_corner;
    help.scene_pos_y = frame->top_corner;
    help.scene_width = frame->scene_width;
    help.scene_height = frame->scene_height;
  }
  help_map_ = help.id();

  colouring::FillMaps::register_shaders();
  // read_regions goes before load_colours, which counts saved colours only for regions in
  // prest_slots and adds to the scene_hit_cnt that read_regions sets to 0.
  read_regions();
  fade = false;
  fade_col = {1, 1, 1};
  fade_rad = 0;
  fade_posx = fade_posy = 0;
  // Region numbers stop at 127, so 255 means that no region is fading.
  fade_idx = 255;
  load_colours();
  load_counts();
  changed = false;
  if (auto* s = sounds()) s->play_file_snd("g4_colorpicture", true);
}

// Draws pictures like cards from a pile: each pick is removed, so none repeats until the list is
// empty. A refill leaves out the picture shown last, so that one cannot come up twice running.
// With cat, pony and plane, a refill after plane picks between cat and pony.
void scene::choose_picture() {
  auto& current = global.imagesCurrent;
  if (!current) current = Array1<std::string>::copy_of({});
  if (current->len() == 0) {
    current->push(global.imagesColoringAll);
    current->del_val(global.ImagesColoringPrevious);
  }
  const auto i = static_cast<size_t>(game::irandom(0, static_cast<int>(current->len()) - 1));
  picture = current->get_value(i);
  global.scene = picture;
  global.ImagesColoringPrevious = picture;
  current->del_idx(i);
}

// Finds which region numbers the skeleton has. Slots that share a number set the same bit, so
// scene_col_cnt counts regions and not slots.
void scene::read_regions() {
  prest_slots.reset();
  region_slots_.clear();
  bool logged = false;
  for (const std::string& name : eng::slot_names(*this)) {
    bool malformed = false;
    auto n = colouring::region_number(name, &malformed);
    if (malformed && !logged) {
      // One line per picture: such slots are drawn as line art and never coloured.
      eng::log_line("colouring: " + picture + " has region slot \"" + name + "\" without a number in 0..127");
      logged = true;
    }
    if (!n) continue;
    prest_slots.set(static_cast<size_t>(*n));
    region_slots_.emplace_back(name, *n);
    // The low byte of the tint carries the region number and the second byte is full, so region 5
    // becomes 0xFF05. Slots without a number keep their own tint.
    eng::set_slot_tint(*this, name, static_cast<std::uint32_t>(*n) | 0xFF00u, 1);
  }
  scene_col_cnt = static_cast<int>(prest_slots.count());
  scene_hit_t.reset();
  // A set bit in scene_hit_t means "present and not coloured yet". It is cleared by the region's
  // first colour, so repainting does not count again.
  for (int n = 0; n < kRegions; ++n)
    scene_hit_t[static_cast<size_t>(n)] = prest_slots[static_cast<size_t>(n)];
  scene_hit_cnt = 0;
}

void scene::load_colours() {
  // Every region starts white and only well-formed entries replace that, so a missing or damaged
  // map still gives a picture to colour. A missing file is not logged, as it is normal for a
  // picture without saved colours.
  colors.fill(kWhite);
  auto saved = game::load_protected_map(map_path());
  if (game::files::exists(map_path()) && !saved) {
    eng::log_line("colouring: " + map_path() + " cannot be read; the picture starts blank");
  }
  if (saved && !saved->is_object()) {
    eng::log_line("colouring: " + map_path() + " is not a map; the picture starts blank");
    saved.reset();
  }
  // Keys are decimal region numbers such as "12", and values have to fit in 24 bits: 16711680
  // (0xFF0000) is taken, while 16777216 is logged and leaves the region white.
  for (int n = 0; n < kRegions && saved; ++n) {
    auto it = saved->find(std::to_string(n));
    if (it == saved->end()) continue;
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 0xFFFFFF) {
      eng::log_line("colouring: " + map_path() + " holds a bad colour for region " + std::to_string(n));
      continue;
    }
    colors[static_cast<size_t>(n)] = static_cast<std::uint32_t>(it->get<long long>());
  }
  for (int n = 0; n < kRegions; ++n) {
    // A colour saved for a region the skeleton lacks stays in colors but is not counted; counting
    // it would upset the equality test with scene_col_cnt in paint_at.
    if (colors[static_cast<size_t>(n)] != kWhite && prest_slots[static_cast<size_t>(n)]) {
      ++scene_hit_cnt;
      scene_hit_t.reset(static_cast<size_t>(n));
    }
  }
  rebuild_col_tar();
}

void scene::load_counts() {
  // The counts are cached under the picture's name, so the counting is normally done once. If the
  // file cannot be written, the fresh counts still serve this session.
  if (auto cached = colouring::read_counts_file(counts_path())) {
    colors_count = *cached;
    return;
  }
  colors_count = maps_.count_regions(*this);
  if (!colouring::write_counts_file(counts_path(), colors_count))
    eng::log_line("colouring: could not write " + counts_path());
}

void scene::rebuild_col_tar() {
  // Three floats a region: region 2 fills elements 6, 7 and 8. This has to follow any change to
  // colors, or the shader goes on drawing the old ones.
  for (int n = 0; n < kRegions; ++n) {
    const RgbReal c = norm_rgb_col(colors[static_cast<size_t>(n)]);
    col_tar[static_cast<size_t>(n) * 3] = static_cast<float>(c.r);
    col_tar[static_cast<size_t>(n) * 3 + 1] = static_cast<float>(c.g);
    col_tar[static_cast<size_t>(n) * 3 + 2] = static_cast<float>(c.b);
  }
}

// ---- painting --------------------------------------------------------------------------------------

void scene::paint_at(double tx, double ty) {
  // A tap that hits no region still removes the hand, restarts the hint wait and arms a snapshot;
  // only the colour, the fade and the counts depend on the region.
  world().destroy_all<help_hand1>();
  timer_for_help_next_btn = kHintFrames;
  game::ini::write_real(kIni, kSection, "start_draw_" + picture, 1);
  const auto region = maps_.region_at(*this, tx, ty, colors_count);
  changed = true;
  if (region) {
    const auto r = static_cast<size_t>(*region);
    // The old colour is read before colors[r] is overwritten, because the fade needs both: the old
    // one goes to the shader as v_fadecol, the new one within v_colors.
    const RgbReal old = norm_rgb_col(colors[r]);
    fade_idx = *region;
    fade_col = {float(old.r), float(old.g), float(old.b)};
    fade_rad = kFadeStart;
    fade = true;
    fade_posx = tx;
    fade_posy = ty;
    if (auto* p = world().first<palette>()) colors[r] = p->color;
    rebuild_col_tar();
    // Only a region's first colour counts. With 10 regions, the tenth first-time hit makes the
    // counts equal and calls complete; later repaints find the bit clear and do not call it again.
    if (scene_hit_t[r]) {
      scene_hit_t.reset(r);
      if (++scene_hit_cnt == scene_col_cnt) complete();
    }
  }
  // step_cnt is not reset, so a tap made while a countdown runs shares its snapshot instead of
  // delaying it.
  save_col = true;
}

void scene::complete() {
  if (!animating()) {
    if (auto* s = sounds()) s->play_file_snd("snd_prestart");
  }
  // When timer 2 runs out it raises event 3, which turns touch back on and raises event 4, the
  // start of the animation. Until then the swatches and other mtObj entities take no presses.
  // Event 5 saves at once, and paint_at has already set changed, so the save is not skipped.
  set_timer(2, kCompletionFrames);
  enable_touch(false);
  raise(5);
}

void scene::enable_touch(bool on) {
  world().each<mtObj>([on](mtObj& e) { e.mt_enable = on; });
}

// ---- events and timers -----------------------------------------------------------------------------

void scene::on_timer(int n) {
  if (n == 2) raise(3);
  // A swatch tap arms timer 10; its hint is dropped while the picture is live.
  if (n == 10 && !live) raise(6);
}

void scene::on_user_event(int n) {
  switch (n) {
    case 2:
      colouring::FillMaps::register_shaders();
      break;
    case 3:
      enable_touch(true);
      raise(4);
      break;
    case 4:
      start_animation();
      break;
    case 5:
      save_colours();
      break;
    case 6:
      colour_pick_hint();
      break;
    case 7:
      clear_picture();
      break;
    default:
      break;
  }
}

void scene::save_colours() {
  // Without a tap since the last save nothing is written, so ending a scene that was only looked
  // at leaves the map file alone.
  if (!changed) return;
  changed = false;
  nlohmann::json saved = nlohmann::json::object();
  for (int n = 0; n < kRegions; ++n) saved[std::to_string(n)] = colors[static_cast<size_t>(n)];
  if (!game::save_protected_map(map_path(), saved)) eng::log_line("colouring: could not write " + map_path());
}

void scene::clear_picture() {
  // The queue is emptied before the file is removed, and clearing save_col stops a countdown that
  // has not reached the writer yet; either one could otherwise bring the old picture back.
  snapshots_.cancel();
  save_col = false;
  step_cnt = 0;
  if (game::files::exists(snapshot_path())) game::files::remove(snapshot_path());
  game::ini::write_real(kIni, kSection, "start_draw_" + picture, 0);
  // An empty map loads as an all-white picture, since load_colours leaves regions without an entry
  // white.
  if (!game::save_protected_map(map_path(), nlohmann::json::object()))
    eng::log_line("colouring: could not write " + map_path());
  colors.fill(kWhite);
  rebuild_col_tar();
  fade = false;
  fade_idx = 255;
  scene_hit_t.reset();
  for (int n = 0; n < kRegions; ++n)
    scene_hit_t[static_cast<size_t>(n)] = prest_slots[static_cast<size_t>(n)];
  scene_hit_cnt = 0;
  eng::set_animation(*this, "start", true);
  // Drops a start that complete may have scheduled, so the cleared picture does not begin to move.
  cancel_timer(2);
  stop_sounds({"snd_prestart"});
  // While the button shows stop, a press takes the stopping branch: it turns the button back,
  // silences the sounds and freezes the skeleton.
  if (auto* play = world().first<bntPlayStop>(); play && play->shows_stop) play_stop_pressed();
}

// ---- the animation ---------------------------------------------------------------------------------

void scene::start_animation() {
  // The play button and the completion timer both lead here; whichever comes second finds
  // image_speed non-zero and leaves the running animation alone.
  if (animating()) return;
  if (auto* play = world().first<bntPlayStop>()) play->show_stop(true);
  live = true;
  // After a stop the animation is still "action", so it is not set again and goes on from the
  // frame where it froze. After clear_picture it is "start" and the action begins anew.
  if (eng::animation(*this) != "action") eng::set_animation(*this, "action", true);
  image_speed = 1;
  auto* s = sounds();
  if (!s) return;
  if (is_one_play_prestart) {
    is_one_play_prestart = false;
    s->play_file_snd("snd_prestart");
  }
  snd_action_id = s->play_file_snd(snd_action, false, false, true);
  const int frames = eng::animation_frames(*this, "action");
  const auto stream = s->load_file_snd(snd_action, false);
  if (snd_action_id && frames > 1) {
    // Moves the sound to the same fraction of its length as the skeleton has reached: frame 30 of
    // 61 is 30 / 60, so the sound starts halfway. The frames > 1 test keeps the divisor above
    // zero.
    const double at = game::audio().length(stream) * eng::skeleton_frame(*this) / (frames - 1);
    game::audio().set_position(snd_action_id, at);
  }
}

void scene::stop_animation() {
  live = false;
  image_speed = 0;
  stop_sounds({snd_action, "snd_prestart"});
  // Without this, a start still waiting on timer 2 would set the picture moving again after the
  // stop.
  cancel_timer(2);
  snd_action_id = {};
}

void scene::play_stop_pressed() {
  world().destroy_all<help_hand1>();
  timer_for_help_next_btn = kHintFrames;
  auto* play = world().first<bntPlayStop>();
  if (!play) return;
  if (!play->shows_stop) {
    play->show_stop(true);
    live = true;
    raise(4);
  } else {
    play->show_stop(false);
    stop_animation();
  }
}

void scene::on_animation_end(int track) {
  if (track != 0 || eng::animation(*this) != "action") return;
  // The old sound is stopped before a new one starts, so two do not overlap, and each round of the
  // action begins with the sound at its start.
  stop_sounds({snd_action, "snd_prestart"});
  if (auto* s = sounds()) snd_action_id = s->play_file_snd(snd_action, false, false, true);
}

// ---- every frame -----------------------------------------------------------------------------------

void scene::on_step() {
  if (auto* play = world().first<bntPlayStop>()) {
    // The share has to exceed 0.7: with 10 regions, 7 coloured are not enough and 8 are. The first
    // test avoids dividing by zero when the skeleton has no regions.
    if (scene_col_cnt > 0 && static_cast<double>(scene_hit_cnt) / scene_col_cnt > kPlayShowsAt) {
      // Rounding to whole twentieths keeps the steps even: 0.05 becomes round(2) / 20 = 0.1.
      play->image_alpha = std::round(play->image_alpha * kPlayFadeSteps + 1) / kPlayFadeSteps;
    } else {
      play->image_alpha = 0;
    }
  }
  if (auto* clear = world().first<clear_coloring>())
    clear->visible = std::any_of(colors.begin(), colors.end(), [](std::uint32_t c) { return c != kWhite; });
  periodic_hint();
  for (const auto& why : snapshots_.take_failures()) eng::log_line("colouring: snapshot not saved: " + why);
}

void scene::periodic_hint() {
  // The wait stands still while a hand is on screen. Set to 420, it counts down past 0 and fires
  // on the 422nd step, the one that starts at -1.
  if (world().exists<help_hand1>()) return;
  const double before = timer_for_help_next_btn;
  timer_for_help_next_btn -= 1;
  if (before >= 0) return;
  timer_for_help_next_btn = kHintFrames;
  auto* play = world().first<bntPlayStop>();
  // The hand follows the child's progress: an opacity of exactly 0 means play is not offered yet,
  // so it points at a white region; then at play until the picture is live; then at the next
  // button.
  if (play && play->image_alpha == 0) {
    if (auto p = get_not_pained_part_xy()) help_hand1::show(world(), p->x, p->y);
  } else if (play && !live) {
    help_hand1::show(world(), play->x, play->y, -180);
  } else if (auto* next = world().first<btn_next_coloring>()) {
    help_hand1::show(world(), next->x, next->y, 110);
  }
}

void scene::colour_pick_hint() {
  // Pointing at region 0 is left to the periodic hint; this one starts at region 1.
  if (auto p = get_not_pained_part_xy(1)) help_hand1::show(world(), p->x, p->y);
}

std::optional<colouring::HintPoint> scene::get_not_pained_part_xy(int from) {
  int target = -1;
  for (int n = std::max(from, 0); n < kRegions; ++n) {
    if (prest_slots[static_cast<size_t>(n)] && colors[static_cast<size_t>(n)] == kWhite) {
      target = n;
      break;
    }
  }
  auto* help = world().find<scn_help_map1>(help_map_);
  if (target < 0 || !help) return std::nullopt;
  // Turns the help copy into a mask: slots of the wanted region white, other regions black,
  // everything else transparent. Names are cut at the first underscore, so slot5 and slot5_a both
  // match region 5 while slot50 does not.
  const std::string wanted = "slot" + std::to_string(target);
  for (const std::string& name : eng::slot_names(*help)) {
    if (name.substr(0, name.find('_')) == wanted) {
      eng::set_slot_tint(*help, name, 0xFFFFFF, 1);
    } else if (name.starts_with("slot")) {
      eng::set_slot_tint(*help, name, 0x000000, 1);
    } else {
      eng::set_slot_tint(*help, name, 0xFFFFFF, 0);
    }
  }
  // The grid is made from the help copy as just tinted, so this has to come after the loop.
  const auto grid = maps_.help_grid(*help);
  return colouring::find_hint_point(
      grid, colouring::CellWindow::from_rect(help->scene_pos_x, help->scene_pos_y, help->scene_width,
                                             help->scene_height));
}

// ---- drawing ---------------------------------------------------------------------------------------

void scene::draw_coloured() {
  // on_draw and take_snapshot both draw through here, so the screen and the snapshot get the same
  // colours. The shader is reset at the end so that what is drawn next, such as the background,
  // does not go through it.
  auto* b = batcher();
  if (!b) return;
  b->set_shader(colouring::kColouringShader);
  b->set_uniform_array("v_colors", col_tar, 3);
  b->set_uniform("i_fade_idx", fade_idx);
  b->set_uniform("v_centr", eng::gfx::Vec2{float(fade_posx), float(fade_posy)});
  b->set_uniform("v_fadecol", eng::gfx::Vec3{fade_col[0], fade_col[1], fade_col[2]});
  b->set_uniform("f_radius", float(fade_rad));
  b->set_uniform("f_grid", global.grid ? 1.0f : 0.0f);
  const eng::Art grid = builtin_sprite("spr_bgrid");
  if (grid.kind == eng::Art::Kind::image) b->set_sampler("s_grid", grid.picture);
  game::engine().skeletons().draw(*this);
  b->reset_shader();
}

void scene::on_draw() {
  auto* b = batcher();
  if (!b) return;
  const long frame = world().frame();
  // With two views and no such test, the radius would grow by 1.96 a frame and the snapshot
  // countdown would run twice as fast.
  if (faded_frame_ != frame) {  // once a frame, however many views draw it
    faded_frame_ = frame;
    if (fade) {
      fade_rad *= kFadeGrowth;
      if (fade_rad > kFadeEnd) {
        fade = false;
        fade_idx = 255;
      }
    }
    // Fires on the 16th frame drawn after the tap that armed it. A lone tap's fade ends on the
    // 15th, so its snapshot shows the settled colour.
    if (save_col && ++step_cnt > kSnapshotFrames) {
      save_col = false;
      step_cnt = 0;
      take_snapshot();
    }
  }
  // The background goes on after the picture because it has to cover whatever reaches outside the
  // window.
  draw_coloured();
  draw_background_around_window();
  const double strip_right = global.view_width + global.view_delta_w;
  const double strip_bottom = global.view_height + global.view_delta_h;
  // Fills what the view shows below y = 1023; a bottom edge at 1100 gives a strip 77 high.
  if (strip_bottom > 1023)
    b->fill_rect(eng::gfx::RectF{0, 1023, float(std::max(strip_right, 0.0)), float(strip_bottom - 1023)},
                 kStripColour);
}

void scene::draw_background_around_window() {
  auto* b = batcher();
  auto* back = world().first<bg>();
  if (!b || !back) return;
  // The scene's own background again, everywhere but the window: the picture shows only through it, and
  // the background reads as one piece however far the view reaches past the design area.
  const auto& cam = world().view(0).camera;
  const float left = float(cam.x), top = float(cam.y), right = float(cam.x + cam.w),
              bottom = float(cam.y + cam.h);
  // With x = 400 the left edge is 400 + 8 - 400 + 132.5 = 140.5, and the width of 535 puts the
  // right edge at 675.5.
  const float wl = float(x + kWindowDx - kWindowCanvasW / 2.0) + kWindow.x;
  const float wt = float(y + kWindowDy - kWindowCanvasH / 2.0) + kWindow.y;
  const float wr = wl + kWindow.w, wb = wt + kWindow.h;
  // The strips above and below span the whole view and the side strips only the window's height,
  // so they meet without overlapping. A strip without area, as when the window reaches past the
  // view's edge, is skipped.
  const eng::gfx::RectF around[] = {{left, top, right - left, wt - top},
                                    {left, wb, right - left, bottom - wb},
                                    {left, wt, wl - left, kWindow.h},
                                    {wr, wt, right - wr, kWindow.h}};
  for (const auto& part : around) {
    if (part.w <= 0 || part.h <= 0) continue;
    b->set_clip(part);
    draw_filling_view(*back);
  }
  b->clear_clip();
}

void scene::take_snapshot() {
  auto* b = batcher();
  auto* frame = world().first<alive_coloring_frame>();
  if (!b || !frame) return;
  // The coloured picture inside the frame, 10 units in from its edges.
  const int left = static_cast<int>(frame->left_corner) + 10, top = static_cast<int>(frame->top_corner) + 10;
  const int w = static_cast<int>(frame->scene_width) - 20, h = static_cast<int>(frame->scene_height) - 20;
  auto where = game::engine().files().save_path(snapshot_path());
  if (w <= 0 || h <= 0 || !where) return;
  // This runs in the middle of on_draw, so the view is kept and put back along with the target;
  // otherwise the rest of the frame would be drawn with the snapshot's view.
  const eng::gfx::View view = b->view();
  // Made at the first snapshot's size and reused until the scene ends, which relies on the frame
  // keeping its size.
  if (snapshot_canvas_.is_none()) snapshot_canvas_ = b->create_canvas(w, h);
  const auto canvas = snapshot_canvas_;
  b->set_target(canvas);
  b->set_view(eng::gfx::View{{float(left), float(top), float(w), float(h)}, {0, 0, float(w), float(h)}});
  b->clear(eng::gfx::Color{255, 255, 255}, 1);
  draw_coloured();
  eng::gfx::Pixels pixels = b->read_canvas(canvas);
  b->reset_target();
  b->set_view(view);
  if (!pixels.empty()) snapshots_.write(*where, std::move(pixels));
}

// ---- scene end -------------------------------------------------------------------------------------

void scene::on_scene_end() {
  // on_destroy calls this as well, so it has to bear running twice: the canvas id is emptied once
  // freed, and save_colours does nothing when changed is false.
  maps_.release();
  if (auto* b = batcher(); b && !snapshot_canvas_.is_none()) b->free_canvas(snapshot_canvas_);
  snapshot_canvas_ = {};
  raise(5);
  snapshots_.finish();
  region_slots_.clear();
}

void scene::on_destroy() {
  on_scene_end();
}
