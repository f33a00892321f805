/*
 * Turns a short list of texts into one nested JSON report, hands it to the platform, and writes
 * the debug log. Session reports put a session name in front of the list and then take the same
 * path through send_event_values and build_event, so the limit of five values holds for them too.
 * The name helpers supply texts for such reports, and the trace helpers write to the ini file
 * instead.
 */
#include "core/analytics.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/global.h"
#include "core/platform.h"
#include "core/settings.h"
#include "engine/io/log.h"

// The first value is the report's name and each later one nests a level deeper, the last being the
// innermost text. So "all_sessions", "main_menu", "enter" gives the name all_sessions with
// {"main_menu":"enter"}; two values leave the innermost text empty.
std::optional<EventCall> build_event(const std::vector<EvVal>& v) {
  switch (v.size()) {
    case 1:
      return EventCall{v[0].text, std::nullopt};
    case 2:
      return EventCall{v[0].text, "{\"" + v[1].text + "\":\"\"}"};
    case 3:
      return EventCall{v[0].text, "{\"" + v[1].text + "\":\"" + v[2].text + "\"}"};
    case 4:
      return EventCall{v[0].text, "{\"" + v[1].text + "\":{\"" + v[2].text + "\":\"" + v[3].text + "\"}}"};
    case 5:
      return EventCall{v[0].text, "{\"" + v[1].text + "\":{\"" + v[2].text + "\":{\"" + v[3].text + "\":\"" +
                                      v[4].text + "\"}}}"};
    default:
      return std::nullopt;
  }
}

void send_event_values(const std::vector<EvVal>& values) {
  // Logged before the list is checked, so a list that build_event refuses still leaves its size in
  // the log.
  eng::log_line("SEND EVENT! AC:" + std::to_string(values.size()));
  auto call = build_event(values);
  if (!call) return;
  if (game::platform() == game::Platform::desktop) eng::log_line(call->name + call->params.value_or(""));
  game::analytics_report(call->name, call->params);
}

void send_session_event_values(const std::vector<EvVal>& values) {
  // The session name takes one of the five places, which leaves four for the caller; an empty list
  // would report a bare session name.
  if (values.empty() || values.size() > 4) return;
  auto with = [&](const char* name) {
    std::vector<EvVal> all{EvVal(name)};
    all.insert(all.end(), values.begin(), values.end());
    send_event_values(all);
  };
  // app_controller sets fsq at start-up; in a first run both reports go out, this one first.
  if (global.fsq) with("1st_session");
  with("all_sessions");
}

void send_telephone(const std::string& json_text) {
  game::analytics_report("Telephone", json_text);
}

std::string room_name(std::string_view scene) {
  static const std::array<std::pair<std::string_view, std::string_view>, 17> kNames{{
      {"main", "room_main"},
      {"incoming", "room_incoming"},
      {"call", "room_call"},
      {"sms", "room_sms"},
      {"list_new", "room_list_new"},
      {"list", "room_list"},
      {"lang", "room_lang"},
      {"loading", "room_loading"},
      {"rec", "room_rec"},
      {"dance", "room_dance"},
      {"humster_eat", "room_humster_eat"},
      {"hamster_run", "room_hamster_run"},
      {"hamster_gym", "rm_hamster_gym"},
      {"pop_it", "rm_pop_it"},
      {"live_coloring", "rm_live_coloring"},
      {"draw_neon", "rm_draw_neon"},
      {"draw_bengal", "rm_draw_bengal"},
  }};
  // A scene missing from the table gets "room_" before its name, so only the "rm_" names really
  // depend on a row.
  for (auto& [s, name] : kNames)
    if (s == scene) return std::string(name);
  return "room_" + std::string(scene);
}

std::string adapt_mode_num_to_str(double mode) {
  static const std::array<const char*, 7> kModes{"notes",  "animals", "numbers", "colors",
                                                 "shapes", "sounds",  "quartet"};
  // Rounds to the nearest index: 1.4 gives "animals", while 6.5 rounds to 7, past the end, and
  // gives an empty text.
  auto m = std::lround(mode);
  return m >= 0 && m < 7 ? kModes[static_cast<std::size_t>(m)] : "";
}

void test_anr(const std::string& tag, double number) {
  game::ini::write_string("test_anr", "anr", num_text(number), tag);
  global.counter_test_anr += 1;
}

void test_anr_end(const std::string& tag, double number) {
  test_anr(tag, number);
}

int f_sd(const EvVal& value) {
  eng::log_line(value.text);
  return 1;
}

void dlog_values(const std::vector<EvVal>& values) {
  for (auto& v : values) eng::log_line(v.text);
}

void log_map(const nlohmann::json& map) {
  if (!map.is_object()) {
    eng::log_line("cant log. ITs not a map.");
    return;
  }
  eng::log_line("LOG MAP " + map.dump() + " :");
  for (auto& [key, value] : map.items()) {
    // Strings are taken out with get because dump would put quotes round them.
    std::string text = value.is_null()     ? "undefined"
                       : value.is_string() ? value.get<std::string>()
                                           : value.dump();
    eng::log_line(key + ": " + text);
  }
}
