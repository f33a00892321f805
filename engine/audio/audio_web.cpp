#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "engine/app/web_page.h"
#include "engine/audio/audio.h"
#include "engine/io/log.h"

// Web Audio: the page's audio worklet (or, where worklets are not allowed, a script processor) plays a
// short ring of mixed blocks and asks for the next block as the ring runs low; the game thread mixes
// it here, with the same mixer as the desktop, between frames.
namespace eng::audio {
namespace {
Audio* g_pulled = nullptr;  // the Audio whose device is open
}

Audio* pulled_audio();
Audio* pulled_audio() {
  return g_pulled;
}

bool Audio::open_device() {
  if (device_) return true;
  const int frames = std::clamp(config_.device_buffer_frames, 128, 1024);
  if (!dindolo_js_audio_start(frames)) {
    eng::log_line("audio: this browser offers no Web Audio");
    return false;
  }
  service();
  device_frames_ = frames;
  device_ = 1;
  g_pulled = this;
  return true;
}

void Audio::close_device() {
  if (!device_) return;
  dindolo_js_audio_stop();
  device_ = 0;
  if (g_pulled == this) g_pulled = nullptr;
  Command c;
  while (mixer_.commands().pop(c)) mixer_.apply(c);
  service();
}

void Audio::set_observer(Observer fn, void* user) {
  observer_user_ = user;
  observer_ = fn;
}

}  // namespace eng::audio

// The page's pull: mixes `frames` stereo frames and returns where they are (interleaved floats).
extern "C" EMSCRIPTEN_KEEPALIVE float* dindolo_audio_render(int frames) {
  static std::vector<float> block;
  block.assign(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (auto* audio = eng::audio::pulled_audio()) audio->render_pulled(block.data(), frames);
  return block.data();
}
