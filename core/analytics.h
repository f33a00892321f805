#pragma once
// Analytics reports and the developer's debug log. Parameter texts are built by plain concatenation,
// exactly as the dashboards expect them; values are not escaped.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/helpers.h"

// One value of a report: texts as they are, numbers in their shortest decimal form.
struct EvVal {
  std::string text;
  EvVal(const char* s) : text(s) {}
  EvVal(std::string s) : text(std::move(s)) {}
  EvVal(std::string_view s) : text(s) {}
  template <class N>
  requires std::is_arithmetic_v<N> EvVal(N n) : text(num_text(static_cast<double>(n))) {}
};

struct EventCall {
  std::string name;
  std::optional<std::string> params;  // none for a plain report
};

// The report that send_event makes of these values; none for no values or more than five.
std::optional<EventCall> build_event(const std::vector<EvVal>& values);

void send_event_values(const std::vector<EvVal>& values);
template <class... A>
void send_event(const A&... values) {
  send_event_values({EvVal(values)...});
}

// "1st_session" in the first run of the installation, then "all_sessions" always.
void send_session_event_values(const std::vector<EvVal>& values);
template <class... A>
void send_session_event(const A&... values) {
  send_session_event_values({EvVal(values)...});
}

// The "Telephone" report with its JSON text, for example {"Function":{"Contact":"exit"}}.
void send_telephone(const std::string& json_text);

// The scene's analytics name ("room_main", "rm_pop_it", ...).
std::string room_name(std::string_view scene);
// Keypad mode names of the 10-second report.
std::string adapt_mode_num_to_str(double mode);

// Dance trace: "test_anr" / "anr" / <number> = tag, then counter_test_anr grows by one.
void test_anr(const std::string& tag, double number);
void test_anr_end(const std::string& tag, double number);

// The debug log.
int f_sd(const EvVal& value);
void dlog_values(const std::vector<EvVal>& values);
template <class... A>
void dlog(const A&... values) {
  dlog_values({EvVal(values)...});
}
void log_map(const nlohmann::json& map);
