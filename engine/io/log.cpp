#include "engine/io/log.h"

#include <cstdio>

namespace eng {
namespace {
LogSink g_sink;
bool g_to_stderr = true;
}  // namespace

void log_line(std::string_view text) {
  if (g_to_stderr) std::fprintf(stderr, "[dindolo] %.*s\n", static_cast<int>(text.size()), text.data());
  if (g_sink) g_sink(text);
}

void set_log_sink(LogSink sink) { g_sink = std::move(sink); }
void set_log_to_stderr(bool on) { g_to_stderr = on; }

}  // namespace eng
