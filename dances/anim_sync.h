#pragma once
// The skeleton-animation verbs every animated entity of the game uses, and the music synchronisation
// of the dances: the animation frame follows the music's play position, corrected every 15 frames, and
// stops following for good once either the music or the animation runs out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/entity.h"
#include "engine/audio/audio.h"

// What set_anim keeps on the entity it animates.
struct AnimFields {
  std::string skin;      // "" for the skeleton's default skin
  std::string cur_anim;  // the animation last set
  int frame_cnt = 0;     // frames since the last change; the owner counts
};

// Restarts the skeleton from its first frame on animation `name` (looping), with the entity's skin.
void set_anim(eng::Entity& e, AnimFields& f, std::string_view name);
// The animation the entity plays now, "" for none.
std::string get_anim(const eng::Entity& e);
// Selects `name` unless it already plays: a running animation is not restarted.
void change_animation(eng::Entity& e, std::string_view name);

// The fields an entity owns to be kept in step with its music.
struct MusicSync {
  bool is_start_sync = false;
  int cur_frame = 0;
  eng::audio::Voice dance_sound;
  double sound_len = 0;   // seconds
  double max_frames = 0;  // the last animation frame that may be set

  // Once both are known: makes both describe the shorter of music and animation.
  void sync_anim_with_sound_len();
  // Every frame. On every 15th synchronised frame reads the music position and returns the animation
  // frame it asks for (the caller writes it to image_index), or nothing. `position` gives the music's
  // play position in seconds; it is asked only on those frames.
  std::optional<double> sync_step(const std::function<double()>& position, double offset);
  // The same for an entity: reads the position of dance_sound and writes image_index.
  std::optional<double> sync_anim_with_sound(eng::Entity& e, double offset = 0);
};

// The base of every dance entity: the animation fields and the music-sync fields together.
class dance_entity : public eng::Entity, public AnimFields, public MusicSync {
 public:
  void set_anim(std::string_view name) { ::set_anim(*this, *this, name); }
  std::string get_anim() const { return ::get_anim(*this); }
  void change_animation(std::string_view name) { ::change_animation(*this, name); }
  // Frames of a named animation of this entity's skeleton; 0 when it has none.
  int frames_of(std::string_view name) const;
};
