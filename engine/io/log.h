#pragma once
// The debug log: development text lines, never shown to the child.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Writes one line to stderr and to every installed sink (the headless runner's --log output).
void log_line(std::string_view text);

// A sink receives every line; the runner installs one that stamps the frame number.
using LogSink = std::function<void(std::string_view)>;
void set_log_sink(LogSink sink);

// Lines written before the first sink is installed (while the program is still being built) are
// kept and handed to that sink when it comes, so that the --log output misses none.
void hold_log_until_sink();

// Lines are echoed to stderr unless this is switched off (tests that expect noisy input).
void set_log_to_stderr(bool on);

}  // namespace eng
