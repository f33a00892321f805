/*
 * Passes each line to stderr, unless that is off, and to the sink; while holding without a sink it
 * keeps up to 1000 lines, which set_log_sink() replays in order.
 */
#include "engine/io/log.h"

#include <cstdio>
#include <string>
#include <vector>

namespace eng {
namespace {
LogSink g_sink;
bool g_to_stderr = true;
bool g_holding = false;
std::vector<std::string> g_held;
constexpr size_t kMaxHeld = 1000;
}  // namespace

void log_line(std::string_view text) {
  if (g_to_stderr) std::fprintf(stderr, "[dindolo] %.*s\n", static_cast<int>(text.size()), text.data());
  if (g_sink) {
    g_sink(text);
  } else if (g_holding && g_held.size() < kMaxHeld) {
    g_held.emplace_back(text);
  }
}

void set_log_sink(LogSink sink) {
  g_sink = std::move(sink);
  if (!g_sink) return;
  g_holding = false;
  // The loop walks a local list, untouched if the sink itself logs.
  auto held = std::move(g_held);
  g_held.clear();
  for (const auto& line : held) g_sink(line);
}
void set_log_to_stderr(bool on) { g_to_stderr = on; }
void hold_log_until_sink() { g_holding = true; }

}  // namespace eng
