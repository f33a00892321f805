#include "languages/prev_setup.h"

#include "core/files.h"
#include "core/global.h"
#include "core/settings.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "languages/lang_services.h"
#include "languages/languages.h"

DINDOLO_KIND(prev_setup, "prev_setup");

namespace {
// The kept code names folders of voice files, so only the twenty languages are taken from a file;
// anything else counts as no choice yet and the child picks again.
std::string kept_code(const std::string& file, const std::string& fallback) {
  std::string code = game::ini::read_string(file, "main", "lang", fallback);
  if (code == "xx" || lang::is_known(code)) return code;
  eng::log_line(file + ": \"" + code + "\" is not a language; the language is chosen again");
  return fallback == "xx" || lang::is_known(fallback) ? fallback : "xx";
}
}  // namespace

void prev_setup::on_create() {
  // A language taken in this run stays taken even when the save area could not keep it (read-only,
  // or "lang_new.ini" is a folder): else the phone and the language screen would send the child to
  // each other on every frame.
  const std::string taken = global.current_mod;
  global.current_mod = kept_code("lang_new.ini", "xx");
  if (global.current_mod == "xx" && lang::is_known(taken)) {
    eng::log_line("lang_new.ini: the language \"" + taken + "\" could not be kept; it holds for this run");
    global.current_mod = taken;
  }
  game::ini::write_string("lang_new.ini", "main", "lang", global.current_mod);
  if (global.current_mod == "xx") {
    game::ini::write_real("new_unique_user.ini", "main", "unique", 1);
    game::ini::write_real("new_unique_user.ini", "unique_popit", "unique", 1);
  }
  global.language_after_update = game::ini::read_bool("lang_new.ini", "main", "after_update", false);

  if (game::files::exists("lang.ini")) {
    global.current_mod = kept_code("lang.ini", global.current_mod);
    game::files::remove("lang.ini");
  }

  auto& packs = lang::voice_packs();
  packs.set_project_name("Dindolo");
  if (packs.local_config_id().empty()) packs.scan();

  const std::string code = global.current_mod;
  if (code == "xx") {
    const std::string device = lang::device_language();
    if (device != "en" && !(lang::is_known(device) && lang::is_ready(packs.check(device)))) {
      leave_for_language_screen();
      return;
    }
    // The device's language is here already: nothing to choose or fetch, so the child's first screen
    // is the phone itself rather than a blink of an empty language screen.
    lang::report_language("language_success", device);
    lang::take_language(device);
  } else if (code != "en" && !lang::is_ready(packs.check(code))) {
    // The chosen pack is gone (an update, cleared storage): fetch it again before anything else.
    global.language_after_update = true;
    lang::language_to_load() = code;
    leave_for_language_screen();
  }
  game::ini::write_string("lang_new.ini", "main", "lang", global.current_mod);
}

void prev_setup::leave_for_language_screen() {
  // This phone screen is gone before it is seen: the one the child meets after the language screen
  // is the application's start (first idle call, the panels' peek, the first-run mode).
  world().pass_app_start_to("main");
  world().go_to("lang");
}
