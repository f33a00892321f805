#include <SDL.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/io/log.h"

// The SDL audio device: its callback mixes on SDL's audio thread, and a feeder thread keeps the
// streamed sounds' rings topped up.
namespace eng::audio {

bool Audio::open_device() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    eng::log_line(std::string("audio: no audio subsystem: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(config_.device_buffer_frames, 64, 512));
  want.callback = &Audio::device_callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees this spec.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    eng::log_line(std::string("audio: cannot open the audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  service();
  device_frames_ = have.samples;
  device_ = dev;
  feeder_quit_ = false;
  feeder_ = std::thread([this] { feeder_loop(); });
  SDL_PauseAudioDevice(dev, 0);
  return true;
}

void Audio::close_device() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // returns once the callback has finished for good
  device_ = 0;
  {
    std::lock_guard lock(feed_mutex_);
    feeder_quit_ = true;
  }
  feed_cv_.notify_all();
  feeder_.join();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Commands still queued are applied now so the game's view and the mixer agree again.
  Command c;
  while (mixer_.commands().pop(c)) mixer_.apply(c);
  service();
}

void Audio::set_observer(Observer fn, void* user) {
  if (device_) SDL_LockAudioDevice(device_);
  observer_user_ = user;
  observer_ = fn;
  if (device_) SDL_UnlockAudioDevice(device_);
}

}  // namespace eng::audio
