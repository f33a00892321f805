/*
 * Puts the skin on and takes it off by swapping pictures in the image store. A tap on the button
 * downloads, unpacks and applies a bundle on Android, applies the built-in pictures elsewhere, or
 * opens the notice when a skin is already on. global.skin holds the active prefix and is empty
 * when there is none; global.skin_get holds the id of the running download, which on_async()
 * matches and which dims the screen and blocks further taps. A bundle left on disk is applied
 * again at the next start, so on_async() deletes one that fails.
 */
#include "skins/skins.h"

#include <filesystem>

#include "audio/playback.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/modal.h"
#include "core/platform.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"
#include "engine/services/services.h"
#include "engine/services/zip.h"

DINDOLO_KIND(btn_get_skin, "btn_get_skin");
DINDOLO_KIND(warning, "warning");
DINDOLO_KIND(close_game, "close_game");

namespace fs = std::filesystem;

namespace {
constexpr const char* kBundleFile = "skin.zip";
constexpr const char* kBundleDir = "spr";
constexpr const char* kLocalMarker = "skin.on";
// One download and at most this many more while the device stays offline.
constexpr int kRetries = 3;

eng::gfx::ImageStore* store() {
  return game::has_engine() ? game::engine().images() : nullptr;
}

eng::services::Services* services() {
  return game::services();
}

// The flags may come as text or as a number: "1" and 1 count, while "1.0" as text and a JSON true
// do not.
bool is_text_one(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>() == "1";
  if (v.is_number()) return v.get<double>() == 1;
  return false;
}

// The picture behind the notice: the scene as it is, caught before the notice is drawn.
eng::Art capture_background(eng::Entity& self, const std::string& file) {
  auto path = game::engine().files().save_path(file);
  if (!path) return {};
  // The entity is hidden for the capture so it is not in its own background. The file
  // "scr_skin.png" becomes the picture "spr_scr_skin", the name that the notice later releases; a
  // failed capture gives an empty picture.
  const bool was = self.visible;
  self.visible = false;
  const bool ok = game::engine().capture(path->string());
  self.visible = was;
  return ok ? load_sprite("spr_" + fs::path(file).stem().string(), file, true) : eng::Art{};
}

// The captured phone over the whole window, dimmed so the notice stands out.
void draw_over_view(const eng::Art& shot) {
  draw_over_window(shot);
  dim_window(0.45);
}

// Removing the archive stops apply_skin_at_start() from applying the skin again. In the folder
// only names that start with the prefix go; other files stay.
void remove_skin_files() {
  game::files::remove(kLocalMarker);
  game::files::remove(kBundleFile);
  auto& files = game::engine().files();
  for (const auto& name : files.list(kBundleDir))
    if (name.rfind(kSkinPrefix, 0) == 0) files.remove(std::string(kBundleDir) + "/" + name);
}
}  // namespace

// Each name added here becomes a picture that bundles must have: one already downloaded without it
// fails in apply_sprites() at the next start, and the skin stays off.
const std::vector<std::string>& skin_bundle_pictures() {
  // The phone's frame and the pictures every visit of the phone shows.
  static const std::vector<std::string> kPictures{
      "spr_bg",        "spr_phone",     "spr_dialer",   "spr_font",       "spr_btn_call",
      "spr_btn_play",  "spr_btn_dance", "spr_btn_mode", "spr_panel",      "spr_back",
      "spr_list_item", "spr_close_",    "spr_sms",      "spr_small_face", "spr_phone_book"};
  return kPictures;
}

std::string skin_bundle_url() {
  const auto& o = game::engine().options();
  std::string source = o.pack_source.empty() ? eng::services::default_pack_source() : o.pack_source;
  while (!source.empty() && source.back() == '/') source.pop_back();
  return source + "/skin_hw.zip";
}

// The archive serves just as the sign that a skin was downloaded; the pictures are read from the
// folder it was unpacked to.
void apply_skin_at_start() {
  if (game::platform() == game::Platform::android && game::files::exists(kBundleFile))
    apply_sprites(kSkinPrefix);
}

void apply_local_skin(const std::string& prefix) {
  f_write_file(kLocalMarker);
  global.skin = prefix;
  auto* images = store();
  if (!images) return;
  std::error_code ec;
  const fs::path sprites = fs::path(images->data_dir()) / "sprites";
  for (const auto& entry : fs::directory_iterator(sprites, ec)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".png" || stem.rfind(prefix, 0) != 0) continue;
    // "hw_spr_bg" takes over "spr_bg"; a file named just "hw_.png" leaves an empty target and is
    // passed over.
    const std::string target = stem.substr(prefix.size());
    // A prefixed picture that names no picture of the game changes nothing.
    if (target.empty() || !fs::exists(sprites / (target + ".png"), ec)) continue;
    // Most of these pictures belong to other scenes: none goes to the GPU before it is drawn.
    images->take_over_resource(target, images->resource(stem, false));
  }
}

// Works in two passes so a bad bundle changes no picture: all replacements are loaded under
// temporary "skin_" names, and only when the list is complete does each take over its target.
// Without an image store the loop ends at once and the result is false.
bool apply_sprites(const std::string& prefix) {
  global.skin = prefix;
  auto* images = store();
  std::vector<std::pair<eng::gfx::ImageId, eng::gfx::ImageId>> swaps;
  bool complete = images != nullptr;
  for (const auto& name : skin_bundle_pictures()) {
    if (!complete) break;
    const std::string path = std::string(kBundleDir) + "/" + prefix + name + "_0.png";
    const auto target = images->resource(name);
    // Checked before loading: a bundle with a picture missing is no skin, and no miss is recorded.
    if (!game::files::exists(path) || images->is_fallback(target)) {
      eng::log_line("skin: " + path + " is missing; no skin");
      complete = false;
      break;
    }
    eng::gfx::ImageLoad load;
    load.upload_first_page = false;
    // The frame count and origin come from the picture being replaced, so the new one is cut and
    // placed the same way.
    load.frames = images->frame_count(target);
    if (const auto* t = images->get(target)) {
      load.xorigin = t->xorigin;
      load.yorigin = t->yorigin;
    }
    const auto loaded = images->try_load_file(game::files::resolve(path), load, "skin_" + name);
    if (loaded.is_none() || images->is_fallback(loaded)) {
      eng::log_line("skin: " + path + " cannot be read; no skin");
      complete = false;
      break;
    }
    swaps.emplace_back(target, loaded);
  }
  for (auto [target, loaded] : swaps) {
    if (complete) images->take_over(target, loaded);
    images->remove(loaded);
  }
  if (!complete) global.skin = "";
  return complete;
}

// ---- The skin button ----------------------------------------------------------------------------------

void btn_get_skin::on_create() {
  if (!image) image = builtin_sprite("spr_get_skin");
  image_speed = 0;
  image_index = global.skin.empty() ? 0 : 1;
}

void btn_get_skin::on_scene_start() {
  // The configuration is read by the phone screen's creation steps, so it is known only now.
  const auto& config = global.config;
  // The button goes only when no skin is on and a readable configuration sets neither flag. With a
  // skin on it stays, as it is the way to take the skin off.
  if (global.skin.empty() && config && config->is_object()) {
    const auto flag = [&](const char* key) { return config->contains(key) && is_text_one((*config)[key]); };
    if (!flag("ny_skin") && !flag("hw_skin")) destroy();
  }
}

void btn_get_skin::on_step() {
  image_index = global.skin.empty() ? 0 : 1;
}

void btn_get_skin::on_draw_overlay() {
  // The whole screen waits, dimmed, while the bundle comes.
  if (!global.skin_get) return;
  if (auto* batch = engine().batcher())
    batch->fill_rect({0, 0, float(world().window_width()), float(world().window_height())}, eng::gfx::kBlack,
                     0.6f);
}

void btn_get_skin::on_tap_released() {
  snd("snd_click");
  if (global.skin_get) return;  // one download at a time
  if (!global.skin.empty()) {
    if (!world().exists<warning>())
      world().create<warning>(world().scene_width() / 2, world().scene_height() / 2, -15000);
  } else if (game::platform() == game::Platform::android) {
    tries = 0;
    request_bundle();
  } else {
    apply_local_skin(kSkinPrefix);
  }
  image_index = global.skin.empty() ? 0 : 1;
}

void btn_get_skin::request_bundle() {
  auto* s = services();
  if (!s || !s->http) return;
  // Both are reset for each attempt, so a retry is not measured against the length announced for
  // the one before.
  need_size = -1;
  got_packet = false;
  ++tries;
  const int id = s->http->get_file(skin_bundle_url(), kBundleFile);
  if (id < 0) {
    eng::log_line("skin: the bundle address is refused: " + skin_bundle_url());
    give_up();
    return;
  }
  global.skin_get = id;
}

void btn_get_skin::give_up() {
  global.skin_get.reset();
}

void btn_get_skin::on_async(const eng::AsyncEvent& e) {
  if (e.type != "http" || !global.skin_get) return;
  const auto& d = e.data;
  if (!d.is_object() || !d.contains("id") || !d["id"].is_number_integer() ||
      d["id"].get<int>() != *global.skin_get)
    return;
  const int status = d.value("status", -1);
  const int http_status =
      d.contains("http_status") && d["http_status"].is_number_integer() ? d["http_status"].get<int>() : 0;
  if (status < 0) {
    show_messag("Ошибка сети! " + std::to_string(status));
    game::files::remove(kBundleFile);
    // tries already counts the failed download: failures 1, 2 and 3 start another, and the fourth
    // gives up.
    if (tries <= kRetries) {
      request_bundle();
    } else {
      eng::log_line("skin: the bundle could not be downloaded; giving up for now");
      give_up();
    }
    return;
  }
  if (status == 1) {
    // The length is taken from the first progress event only; if it is absent there, need_size
    // stays -1.
    if (!got_packet) {
      got_packet = true;
      if (d.contains("content_length") && d["content_length"].is_number())
        need_size = d["content_length"].get<double>();
    }
    return;
  }
  // The transfer is over, so the lock goes before the checks; each early return below leaves the
  // button usable.
  give_up();
  // An error page or a stale file is never unpacked.
  if (http_status != 200) {
    show_messag("Ошибка http: " + std::to_string(http_status));
    game::files::remove(kBundleFile);
    return;
  }
  const auto path = engine().files().save_path(kBundleFile);
  std::error_code ec;
  const auto size = path ? fs::file_size(*path, ec) : 0;
  // With 1000 bytes announced, a file of 900 is refused; when the length is unknown or 0, any
  // non-empty file passes.
  if (!path || ec || size == 0 || (need_size > 0 && double(size) != need_size)) {
    show_messag("Разрыв соединения");
    game::files::remove(kBundleFile);
    return;
  }
  const auto target = engine().files().save_path(kBundleDir);
  const auto result = eng::services::extract_zip(*path, *target);
  if (!result.ok) {
    eng::log_line("skin: the bundle is refused: " + result.error);
    game::files::remove(kBundleFile);
    return;
  }
  // The archive is kept after success for the next start, and deleted when its pictures cannot be
  // used.
  if (apply_sprites(kSkinPrefix)) {
    world().go_to("main");
  } else {
    game::files::remove(kBundleFile);
  }
  image_index = global.skin.empty() ? 0 : 1;
}

// ---- The notice ---------------------------------------------------------------------------------------

void warning::on_create() {
  shot_ = capture_background(*this, "scr_skin.png");
  image = builtin_sprite("spr_warning");
  image_speed = 0;
  auto* s = services();
  image_index = (s && s->device->language() == "ru") ? 1 : 0;
  modal::open(*this);
  world().rest_others(*this);
  auto& button = world().create<close_game>(x - 50, y + 50, depth - 1);
  button.notice = id();
  confirm = button.id();
  modal::admit(*this, button);
}

void warning::on_draw() {
  draw_over_view(shot_);
  draw_self();
}

void warning::on_scene_end() {
  world().wake_all();
  release_sprite("spr_scr_skin");
}

void warning::on_destroy() {
  // The captured screen is as large as the display and nothing else shows it.
  release_sprite("spr_scr_skin");
}

void close_game::on_create() {
  if (!image) image = builtin_sprite("spr_close_game");
  mt_global = true;
}

void close_game::close_both() {
  world().wake_all();
  if (auto* n = world().find_entity(notice)) n->destroy();
  destroy();
}

void close_game::on_press_anywhere() {
  // The hit is tested before close_both() destroys the button. A press elsewhere just closes the
  // notice and keeps the skin.
  const bool on_me = mt_hit(mt_mouse_x, mt_mouse_y);
  close_both();
  if (!on_me) return;
  snd("snd_click");
  remove_skin_files();
  // Pictures already swapped in the store are not restored here; ending the game is what drops
  // them.
  if (auto* s = services()) s->device->request_end();
}
