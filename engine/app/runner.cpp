/*
 * Carries one run from options to exit code: the script is loaded and checked, output files are
 * hooked up as record sinks, the first scene starts, frames run, then the state is dumped. The
 * order matters, since a script or output file that fails returns 2 before the engine starts. A
 * failed start or state dump returns 1.
 */
#include "engine/app/runner.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng {
namespace {

// One JSON object per line; flushed per line so a crash still leaves what happened before it.
class JsonLines {
 public:
  bool open(const std::string& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    return bool(out_);
  }
  void write(const nlohmann::json& record) {
    // The replace handler swaps invalid UTF-8 for U+FFFD, where the default handler would throw.
    out_ << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
  }

 private:
  std::ofstream out_;
};

struct Outputs {
  std::vector<std::unique_ptr<JsonLines>> files;

  bool attach(const std::string& path, records::Channel channel) {
    // An empty path means no file for that channel, which counts as success.
    if (path.empty()) return true;
    auto f = std::make_unique<JsonLines>();
    if (!f->open(path)) {
      std::fprintf(stderr, "dindolo: cannot write %s\n", path.c_str());
      return false;
    }
    // The sinks keep this raw pointer. It survives growth of files because the vector moves the
    // unique_ptr, not the JsonLines.
    JsonLines* raw = f.get();
    files.push_back(std::move(f));
    if (channel == records::Channel::Log) {
      set_log_sink([raw](std::string_view text) {
        raw->write({{"frame", records::frame()}, {"text", std::string(text)}});
      });
    } else {
      records::set_sink(channel, [raw](const nlohmann::json& r) { raw->write(r); });
    }
    return true;
  }
  ~Outputs() {
    // This body runs before files is destroyed, so no sink is left holding a pointer to a
    // destroyed JsonLines.
    records::clear_sinks();
    set_log_sink(nullptr);
  }
};

}  // namespace

int run(Engine& engine, std::string_view first_scene) {
  const Options& o = engine.options();
  if (!o.script.empty()) {
    std::string error;
    auto script = Script::load(o.script, &error);
    if (!script) {
      std::fprintf(stderr, "dindolo: %s: %s\n", o.script.c_str(), error.c_str());
      return 2;
    }
    // Checked before the run, so a condition the game does not know stops here instead of leaving
    // a wait that cannot end.
    for (const auto& wait : script->waits())
      if (!engine.has_condition(wait.condition)) {
        std::fprintf(stderr, "dindolo: %s: line %d: the game reports no condition \"%s\"\n", o.script.c_str(),
                     wait.line, wait.condition.c_str());
        return 2;
      }
    engine.set_script(std::move(*script));
  }

  Outputs outputs;
  using C = records::Channel;
  if (!outputs.attach(o.events, C::Events) || !outputs.attach(o.sounds, C::Sounds) ||
      !outputs.attach(o.scenes, C::Scenes) || !outputs.attach(o.log, C::Log) ||
      !outputs.attach(o.notifications, C::Notifications) || !outputs.attach(o.misses, C::Misses))
    return 2;

  attach_platform_outputs();
  if (!engine.start(first_scene)) return 1;

  run_frames(engine);

  // Waits still open are only logged; they do not change the exit code.
  for (const auto& wait : engine.open_script_waits())
    log_line("script line " + std::to_string(wait.line) + ": \"" + wait.condition + "\" never held");

  if (!o.state.empty()) {
    std::ofstream out(o.state, std::ios::binary | std::ios::trunc);
    out << engine.state().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
      std::fprintf(stderr, "dindolo: cannot write %s\n", o.state.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace eng
