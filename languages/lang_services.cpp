#include "languages/lang_services.h"

#include <memory>

#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/services/device.h"
#include "engine/services/events.h"
#include "engine/services/http.h"
#include "engine/services/network.h"
#include "engine/services/services.h"

namespace lang {
namespace {

// The desktop services this room builds for itself when nobody bound any.
struct Owned {
  eng::services::EventQueue events;
  eng::services::NetworkSwitch network;
  std::unique_ptr<eng::services::CurlHttp> http;
  std::unique_ptr<eng::services::DesktopVoicePacks> packs;
  eng::services::PangoTextRenderer text;
  std::string language;

  ~Owned() {
    packs.reset();  // it cancels through http, so it goes first
    http.reset();
  }
};

Platform g_bound;
// The engine's hooks own the built services, so they end with the engine they were made for.
std::weak_ptr<Owned> g_owned;
eng::Engine* g_owner = nullptr;

std::shared_ptr<Owned> build(eng::Engine& engine) {
  const auto& o = engine.options();
  auto s = std::make_shared<Owned>();
  s->network.set_online(o.network);
  const auto save = engine.files().save_dir();
  s->http = std::make_unique<eng::services::CurlHttp>(save, s->events, s->network);
  std::string source = o.pack_source.empty() ? eng::services::default_pack_source() : o.pack_source;
  s->packs =
      std::make_unique<eng::services::DesktopVoicePacks>(save, source, *s->http, s->events, s->network);
  s->language = o.device_language.empty() ? eng::services::environment_language()
                                          : eng::services::language_of_locale(o.device_language);
  if (s->language.empty()) s->language = o.device_language;

  Owned* raw = s.get();
  engine.add_async_poller([s, &engine] {
    s->http->poll();
    s->packs->poll();
    for (auto& e : s->events.drain()) engine.post_async({eng::services::to_string(e.kind), std::move(e.map)});
  });
  engine.on_script_network([raw](bool on) { raw->network.set_online(on); });
  return s;
}

Owned& owned() {
  auto& engine = game::engine();
  auto s = g_owned.lock();
  if (!s || g_owner != &engine) {
    s = build(engine);
    g_owned = s;
    g_owner = &engine;
  }
  return *s;  // the engine's poller keeps it alive
}

}  // namespace

void bind(Platform platform) {
  g_bound = std::move(platform);
}

eng::services::VoicePacks& voice_packs() {
  return g_bound.packs ? *g_bound.packs : *owned().packs;
}

eng::services::TextRenderer& text_renderer() {
  if (g_bound.text) return *g_bound.text;
  if (g_bound.packs) {
    static eng::services::PangoTextRenderer pango;
    return pango;
  }
  return owned().text;
}

std::string device_language() {
  if (g_bound.device_language) return g_bound.device_language();
  if (g_bound.packs) return "";
  return owned().language;
}

bool network_connected() {
  return voice_packs().network_available();
}

}  // namespace lang
