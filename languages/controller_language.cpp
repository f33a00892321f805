/*
 * Runs the language screen as a chain of user events: list, download, take and failure. on_create
 * raises the first one, judging by the after-update flag, the kept language and the device's
 * language. download() reads the service's first answer and on_async its later ones, and `loading`
 * tells whether a download is still awaited. on_step turns the reported sizes into a fill width,
 * which on_draw paints. The wanted code must stand in lang::language_to_load() before event 1 or 2
 * is raised.
 */
#include "languages/controller_language.h"

#include <array>
#include <exception>

#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "core/back.h"
#include "core/game.h"
#include "core/global.h"
#include "core/platform.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "languages/banner_no.h"
#include "languages/btn_language.h"
#include "languages/lang_art.h"
#include "languages/lang_services.h"
#include "languages/languages.h"

DINDOLO_KIND(controller_language, "controller_language");

// The back buttons ask the language screen through the core's seams. A banner that is up counts as
// busy too, so a back press only dismisses it and the screen stays.
void install_language_seams() {
  auto& s = seams();
  s.language_downloading = [] {
    auto* c = game::world().first<controller_language>();
    return c && (c->loading || game::world().exists<banner_no>());
  };
  s.cancel_language_download = [] {};
  s.language_cancelled = [] {
    if (auto* c = game::world().first<controller_language>(); c && c->loading) c->cancel_download();
  };
  s.language_button_exists = [] { return game::world().exists<btn_language>(); };
}

namespace {
constexpr double kFillWidth = 436;

// Sizes may come as numbers or as text, so 2048 and "2048" both give 2048. Text that std::stod
// refuses, and other JSON types, give 0; a total of 0 makes on_step leave the bar out.
double number_of(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      return std::stod(v.get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return 0;
}
}  // namespace

void controller_language::on_create() {
  loading = false;
  pr_max = pr_cur = dl_prog = 0;
  setup_view();
  list.assign(lang::base_order().begin(), lang::base_order().end());

  shown = {};
  shown.begin_fill_prog = engine().random().random_range(0.1, 0.2);
  shown.fake_dl = 0;
  shown.timer_for_jerf = eng::kFps;

  is_network_connected = lang::network_connected();
  set_timer_seconds(1, 2);

  const std::string device = lang::device_language();
  // The locale only decides which language leads the list. What is fetched or taken at entry
  // follows `device`.
  locale = game::platform() == game::Platform::desktop ? "ru" : device;

  // Copied before the flag is cleared below, because on_step hides the back buttons by it for as
  // long as this screen lives.
  renewing_ = global.language_after_update;
  if (global.language_after_update) {
    game::ini::write_real("lang_new.ini", "main", "after_update", 0);
    global.language_after_update = false;
    raise(1);
    return;
  }
  if (global.current_mod == "xx") {
    // English skips the download and is taken at once. Another known device language goes through
    // download() even when its pack is here; the service then answers "ready" and it is taken just
    // the same.
    if (device == "en") {
      lang::language_to_load() = "en";
      raise(2);
      return;
    }
    if (lang::is_known(device)) {
      lang::language_to_load() = device;
      raise(1);
      return;
    }
  }
  raise(0);
}

void controller_language::on_timer(int n) {
  if (n == 0) {
    download();  // the service was busy: ask again
  } else if (n == 1) {
    // Timer 1 sets itself again, so the connection is looked up every two seconds while the screen
    // is up.
    is_network_connected = lang::network_connected();
    set_timer_seconds(1, 2);
  }
}

void controller_language::on_user_event(int n) {
  switch (n) {
    case 0:
      show_list();
      break;
    case 1:
      download();
      break;
    case 2:
      take();
      break;
    case 3:
      fail();
      break;
    default:
      break;
  }
}

void controller_language::show_list() {
  world().destroy_all<btn_language>();
  const auto installed = lang::installed_languages();
  // Once a language has been chosen it leads the list in place of the device's.
  if (global.current_mod != "xx") locale = global.current_mod;
  bool found = false;
  list = lang::list_order(installed, locale, &found);

  const double w = world().scene_width();
  for (size_t i = 0; i < list.size(); ++i) {
    // Even indexes go left and odd ones right, two to a row. In a scene 600 wide the columns stand
    // at 175 and 425, and index 3 lands in the right one at y = 100 + 1 * 85 = 185.
    const double bx = i % 2 == 0 ? w / 3 - 25 : 2 * w / 3 + 25;
    const double by = 100 + static_cast<double>(i / 2) * 85;
    auto& b = world().create<btn_language>(bx, by, -130);
    b.language = list[i];
    b.image_index = get_lng_numb(list[i]);
    // Without a match for the locale the first button is just the head of the order, so it does
    // not blink.
    b.blink_set = i == 0 && found;
    b.ready_to_use = std::find(installed.begin(), installed.end(), list[i]) != installed.end();
  }
}

void controller_language::download() {
  world().destroy_all<btn_language>();
  const std::string code = lang::language_to_load();
  const std::string answer = lang::voice_packs().download(code);
  // With exceptions off, a broken answer parses to a value that is not an object. text_of then
  // gives "", which ends in the failure branch.
  auto r = nlohmann::json::parse(answer, nullptr, false);
  const std::string what = lang::text_of(r, "r");
  if (what == "ready") {
    raise(2);
  } else if (what == "start") {
    dl_prog = 0;
    pr_max = r.contains("size") ? number_of(r["size"]) : 0;
    pr_cur = 0;
    loading = true;
  } else if (what == "busy") {
    dl_prog = 0;
    pr_max = 0;
    // Waiting for a busy service counts as loading, so a back press can cancel it. The total stays
    // 0 and no bar is drawn until a later answer brings a size.
    loading = true;
    set_timer(0, 5);
  } else {
    // "not_found", "error", and any answer the service should never give: the child must not be left
    // looking at an empty screen.
    if (what != "not_found" && what != "error") eng::log_line("language screen: unexpected answer " + answer);
    raise(3);
  }
}

void controller_language::on_async(const eng::AsyncEvent& e) {
  if (lang::text_of(e.data, "id") != "remote_assets") return;
  if (!loading) return;  // a late word about a download this screen no longer waits for
  const std::string status = lang::text_of(e.data, "status");
  if (status == "download") {
    // The two sizes are taken separately, so a message that lacks one of them keeps its earlier
    // value.
    if (e.data.contains("total_size")) pr_max = number_of(e.data["total_size"]);
    if (e.data.contains("downloaded_size")) pr_cur = number_of(e.data["downloaded_size"]);
  } else if (status == "complete") {
    raise(2);
  } else if (status == "error") {
    pr_cur = 0;
    loading = false;
    raise(3);
  } else if (status == "cancel") {
    loading = false;
    raise(0);
  }
}

void controller_language::take() {
  const std::string code = lang::language_to_load();
  // The report must come before take_language: it tells a first choice from a later change by
  // current_mod still being "xx", and take_language overwrites that.
  lang::report_language("language_success", code);
  lang::take_language(code);
  // Cleared before leaving, since on_scene_end cancels the service's work when it finds `loading`
  // set.
  loading = false;
  world().go_to("main");
}

void controller_language::fail() {
  open_connection_banner(world(), lang::language_to_load());
  loading = false;
  raise(0);
}

void controller_language::cancel_download() {
  lang::voice_packs().cancel();
  // With this cleared, a "cancel" event that arrives later is dropped by on_async and does not
  // build the list a second time.
  loading = false;
  raise(0);
}

void controller_language::on_step() {
  if (game::development_keys() && engine().input().key_pressed(eng::Key::ctrl)) raise(3);
  // No back button while the first choice is pending or a vanished pack is being fetched again.
  world().each<button_back>([this](button_back& b) { b.visible = global.current_mod != "xx" && !renewing_; });

  // Reset on each step, so on_draw shows no leftover width once a download ends or its total is
  // unknown.
  fill_width_ = -1;
  if (!loading || pr_max <= 0) return;
  dl_prog = pr_cur / pr_max * kFillWidth;
  // With 25 of 100 fetched, dl_prog is 109 pixels and the real fraction 0.25. The clamp holds the
  // fraction at 1 if the service reports more than the total.
  const double real = std::clamp(dl_prog / kFillWidth, 0.0, 1.0);
  static constexpr std::array<double, 6> kSteps{0.05, 0.06, 0.07, 0.08, 0.09, 0.1};
  auto& random = engine().random();
  fill_width_ = shown.advance(real, kFillWidth, [&] { return kSteps[random.irandom(0, 5)]; });
}

void controller_language::on_draw() {
  if (!loading || fill_width_ < 0) return;
  auto* b = lang::batcher();
  auto* store = lang::images();
  if (!b || !store) return;
  try {
    auto bar = lang::sprite("spr_bar");
    const float w = static_cast<float>(world().scene_width());
    const float bar_w = static_cast<float>(store->frame_width(bar));
    const float bar_h = static_cast<float>(store->height(bar));
    b->draw_image(bar, 0, w / 2, 200 + bar_h / 2);
    // A creep right after real progress can carry the shown fraction past 1: 0.98 + 0.05 gives
    // 1.03, or about 449 pixels, which is cut to 436 here.
    const float fill = static_cast<float>(std::min(fill_width_, kFillWidth));
    if (fill > 0) b->draw_image_part(bar, 1, {45, 0, fill, bar_h}, 46 + (w - bar_w) / 2, 200);
  } catch (const std::exception& ex) {
    eng::log_line(std::string("language screen: the progress bar cannot be drawn: ") + ex.what());
  }
}

void controller_language::on_scene_end() {
  if (loading) lang::voice_packs().cancel();
}
