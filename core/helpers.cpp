/*
 * Converts between numbers and text, splits strings, draws distinct random integers, keeps
 * one-line text files and raises user events. The numeric overloads of the file functions turn
 * their number into text with num_text and hand over to the string overloads, so both kinds of
 * caller share one file format.
 */
#include "core/helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "core/game.h"
#include "core/platform.h"
#include "engine/app/engine.h"
#include "engine/app/message_box.h"
#include "engine/io/log.h"
#include "engine/io/numbers.h"

double f_real(std::string_view text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::string kept;
  for (char c : text) {
    // "1 250,5" is kept as "1250.5". Signs are dropped as well, so "-3" reads as 3.
    if (c == ',') c = '.';
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  return std::strtod(kept.c_str(), nullptr);
}

std::string num_text(double value) {
  // The bound keeps the cast inside the range of long long. Fractions, NaN, infinities and larger
  // values take the other path.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  return eng::shortest_real_text(value);
}

std::vector<std::string> str_split(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == delimiter) {
      if (i > start) pieces.emplace_back(text.substr(start, i - start));
      start = i + 1;
    } else if (i + 1 == text.size()) {
      // The last piece has no delimiter after it, so it is taken at the final character. "a,,b"
      // gives "a" and "b", and a trailing comma adds nothing.
      pieces.emplace_back(text.substr(start));
    }
  }
  return pieces;
}

std::vector<int> irandom_arr(int minimum, int maximum, int count) {
  std::vector<int> drawn;
  if (maximum < minimum) return drawn;
  // Repeats are drawn again, so asking for more values than exist would loop forever: 5 from 1..3
  // is cut to 3.
  count = std::min(count, maximum - minimum + 1);
  while (static_cast<int>(drawn.size()) < count) {
    int r = game::irandom(minimum, maximum);
    if (std::find(drawn.begin(), drawn.end(), r) == drawn.end()) drawn.push_back(r);
  }
  return drawn;
}

std::string f_read_file(const std::string& path, const std::optional<std::string>& fallback) {
  auto text = game::files::read_text(path);
  // The fallback covers only a failed read; an empty file, or one whose first line is blank, gives
  // "".
  if (!text) return fallback.value_or("");
  auto end = text->find_first_of("\r\n");
  return end == std::string::npos ? *text : text->substr(0, end);
}

std::string f_read_file(const std::string& path, double fallback) {
  return f_read_file(path, num_text(fallback));
}

void f_write_file(const std::string& path, const std::string& value) {
  // A failed write is only logged, and the caller gets no sign of it.
  if (!game::files::write_text(path, value)) eng::log_line("f_write_file: cannot write " + path);
}

void f_write_file(const std::string& path, double value) {
  f_write_file(path, num_text(value));
}

void show_messag(const std::string& text) {
  eng::log_line(text);
  // has_engine() must be asked before engine(), which aborts when nothing is attached.
  if (game::platform() != game::Platform::desktop || !game::has_engine() || game::engine().options().headless)
    return;
  eng::show_message_box("Dindolo", text);
}

void event(eng::Entity& self, int callback_kind, int number) {
  // Other kinds and numbers outside the user events are ignored without a message.
  if (callback_kind == kUserEventCallback && number >= 0 && number < eng::kUserEventCount) self.raise(number);
}
