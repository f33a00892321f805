#pragma once
// The platform services the language rooms talk to: the voice-pack service, the text renderer for the
// banner, the network test and the device language. They are the game's attached services unless
// others are bound here (a test's recording backends); a run with neither knows English only.
#include <functional>
#include <string>

#include "engine/services/text_image.h"
#include "engine/services/voice_packs.h"

namespace lang {

struct Platform {
  eng::services::VoicePacks* packs = nullptr;
  eng::services::TextRenderer* text = nullptr;
  std::function<std::string()> device_language;  // "" when it cannot be told
};

// Services owned elsewhere (the game's bundle, a test's recording backends); unbind with {}.
void bind(Platform platform);

eng::services::VoicePacks& voice_packs();
eng::services::TextRenderer& text_renderer();
// The device language as the phones report it ("in" for Indonesian).
std::string device_language();
bool network_connected();

}  // namespace lang
