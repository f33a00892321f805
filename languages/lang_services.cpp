/*
 * Picks the backend for each platform service at the moment it is asked for. A bound one wins,
 * then the game's attached one, then a built-in fallback, so callers of voice_packs() and
 * text_renderer() need no null check. The bound pointers are not owned here and must outlive their
 * binding.
 */
#include "languages/lang_services.h"

#include "core/game.h"
#include "engine/io/log.h"
#include "engine/services/device.h"
#include "engine/services/services.h"

namespace lang {
namespace {

// A run without platform services knows English only and never reaches a network.
class NoVoicePacks final : public eng::services::VoicePacks {
 public:
  void set_project_name(const std::string&) override {}
  std::string local_config_id() override { return "none"; }
  void scan() override {}
  // English is ready and nothing else is. With the empty listing below, installed_languages()
  // gives just "en", and a download answers "error", which the language screen treats as a
  // failure.
  std::string check(const std::string& code) override {
    return code == "en" ? R"({"r":"ready"})" : R"({"r":"missing"})";
  }
  std::string find_start(const std::string&) override { return ""; }
  std::string find_next() override { return ""; }
  std::string download(const std::string&) override { return R"({"r":"error"})"; }
  void cancel() override {}
  bool network_available() override { return false; }
  void poll() override {}
};

Platform g_bound;

eng::services::Services* attached() {
  return game::has_engine() ? game::services() : nullptr;
}

}  // namespace

void bind(Platform platform) {
  g_bound = std::move(platform);
}

eng::services::VoicePacks& voice_packs() {
  if (g_bound.packs) return *g_bound.packs;
  if (auto* s = attached(); s && s->voice_packs) return *s->voice_packs;
  // Static, because callers get a reference that must stay valid after the return.
  static NoVoicePacks none;
  return none;
}

eng::services::TextRenderer& text_renderer() {
  if (g_bound.text) return *g_bound.text;
  if (auto* s = attached(); s && s->text) return *s->text;
  return eng::services::system_text_renderer();
}

std::string device_language() {
  if (g_bound.device_language) return g_bound.device_language();
  if (auto* s = attached(); s && s->device) return s->device->language();
  return eng::services::environment_language();
}

bool network_connected() {
  return voice_packs().network_available();
}

}  // namespace lang
