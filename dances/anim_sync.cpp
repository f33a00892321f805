/*
 * Starts skeleton animations and maps a music position to an animation frame. The owner fills
 * sound_len and max_frames, evens them out with sync_anim_with_sound_len, then sets is_start_sync
 * and calls the sync from its step. Once that flag drops, no frame is handed out until an owner
 * raises it again.
 */
#include "dances/anim_sync.h"

#include <algorithm>
#include <cmath>

#include "core/game.h"
#include "core/platform.h"
#include "engine/app/skeleton_art.h"
#include "engine/audio/audio.h"

namespace {
constexpr int kEvery = 15;
constexpr double kFps = 60;
}  // namespace

void set_anim(eng::Entity& e, AnimFields& f, std::string_view name) {
  f.frame_cnt = 0;
  eng::restart_animation(e);
  eng::set_animation(e, name, true);
  f.cur_anim = std::string(name);
  if (!f.skin.empty()) eng::set_skin(e, f.skin);
}

std::string get_anim(const eng::Entity& e) {
  return eng::animation(e);
}

void change_animation(eng::Entity& e, std::string_view name) {
  if (eng::animation(e) != name) eng::set_animation(e, name, true);
}

// Either branch leaves 60 frames to a second: 10 s of sound with 500 frames cuts sound_len to
// 8.33, with 700 frames it cuts max_frames to 600. A zero on either side makes both zero, and
// sync_step then returns nothing.
void MusicSync::sync_anim_with_sound_len() {
  const double f = sound_len * kFps;
  if (f > max_frames) {
    sound_len = max_frames / kFps;
  } else {
    max_frames = f;
  }
}

std::optional<double> MusicSync::sync_step(const std::function<double()>& position, double offset) {
  // iOS animations always run at their own rate.
  if (game::platform() == game::Platform::ios) is_start_sync = false;
  if (!is_start_sync) return std::nullopt;
  ++cur_frame;
  if (cur_frame % kEvery != 0) return std::nullopt;
  // A missing skeleton or animation leaves nothing to map onto.
  if (!(max_frames > 0) || !(sound_len > 0)) return std::nullopt;
  const double p = position();
  // A position of 0 leaves the flag up, so the music is asked again 15 frames later.
  if (!(p > 0)) return std::nullopt;
  // With 600 frames over 10 s, position 5 and offset 21 give 321. Results below 0 are held at 0,
  // so a negative offset keeps the dance on its first frame until the music catches up.
  const double i = std::max(0.0, max_frames * p / sound_len + offset);
  if (i <= max_frames && p <= sound_len) return i;
  is_start_sync = false;
  return std::nullopt;
}

std::optional<double> MusicSync::sync_anim_with_sound(eng::Entity& e, double offset) {
  auto frame =
      sync_step([&] { return game::has_audio() ? game::audio().position(dance_sound) : 0.0; }, offset);
  if (frame) e.image_index = *frame;
  return frame;
}

int dance_entity::frames_of(std::string_view name) const {
  return eng::animation_frames(*this, name);
}
