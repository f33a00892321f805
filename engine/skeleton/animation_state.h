#pragma once
// Playback of a skeleton's animations on numbered tracks: set and queue by name, looping or once,
// crossfades between animations, playback speed, frames at the game's 60 FPS, and callbacks for each
// completed loop and each keyed event.
//
// Frames: an animation of d seconds has max(1, round(d * 60)) frames; frame i shows time i / 60. A
// track's frame is fractional between frames (it is what `image_index` reads for a skeleton).
//
// Per frame the owner calls update(dt), then apply(skeleton), then skeleton.update_world_transform().
// Callbacks raised during an update are delivered at its end, in order, so a callback may set the
// next animation; that takes effect at the following apply.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/skeleton/skeleton.h"

namespace eng::skeleton {

inline constexpr double kAnimationFps = 60.0;

struct TrackEntry {
  const Animation* animation = nullptr;
  bool loop = false;
  double track_time = 0;  // seconds since the entry started, already scaled by its speed
  float time_scale = 1;
  float mix_time = 0, mix_duration = 0;
  double start_after = 0;  // for a queued entry: the previous entry's track time at which it starts
  bool applied = false;    // drawn at least once (an entry never applied is replaced without a fade)
  bool started = false;    // its first update has run (keys at time 0 fire on that update)
  bool completed = false;  // a one-shot that has reached its end
  std::unique_ptr<TrackEntry> mixing_from;

  // The animation time this entry shows.
  double animation_time() const;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  // Replaces the track's animation (and its queue). mix < 0 takes the mix set for this pair of
  // animations or the default mix. False, with a log line, for an unknown name.
  bool set_animation(int track, std::string_view name, bool loop, float mix = -1);
  // Queues an animation after the track's last one. delay > 0: seconds after that one started;
  // delay <= 0: when it ends (a looping one: its next loop end) minus the mix, plus delay.
  bool add_animation(int track, std::string_view name, bool loop, float delay = 0, float mix = -1);
  // Fades the track out to the pose below it (the setup pose on track 0) over `mix` seconds.
  void set_empty_animation(int track, float mix);
  void clear_track(int track);
  void clear_tracks();

  void set_default_mix(float seconds) { default_mix_ = seconds; }
  // Mix used when `to` replaces `from`; false when either is unknown.
  bool set_mix(std::string_view from, std::string_view to, float seconds);
  float mix_for(const Animation* from, const Animation* to) const;

  // Playback speed of the whole state: 1 normal, 0 freezes. Negative values count as 0.
  void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
  float time_scale() const { return time_scale_; }
  // Weight of a track over the tracks below it (0..1).
  void set_track_alpha(int track, float alpha);

  void update(float dt);
  void apply(Skeleton& skeleton);

  const TrackEntry* current(int track) const;
  // Name of the track's animation, "" when the track is empty.
  std::string_view current_animation(int track = 0) const;
  int frame_count(std::string_view animation) const;
  double frame(int track = 0) const;
  // Moves the track to a frame without firing the events or loop ends in between.
  void set_frame(int track, double frame);
  // Every track back to its first frame; fades in progress are dropped, queues kept.
  void restart();

  // Called once each time an animation completes: every loop of a looping one, once for a one-shot.
  std::function<void(int track, const std::string& animation)> on_complete;
  std::function<void(int track, const Event& event)> on_event;

  const SkeletonData& data() const { return *data_; }

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::deque<std::unique_ptr<TrackEntry>> queue;
    float alpha = 1;
  };
  struct Pose {
    std::vector<BonePose> bones;
    std::vector<Rgba> colors;
  };
  struct Pending {
    int track;
    const Animation* animation;  // set for a completion
    Event event;                 // set for a keyed event
  };

  Track& track_at(int track);
  std::unique_ptr<TrackEntry> make_entry(const Animation* anim, bool loop) const;
  void start_entry(Track& t, std::unique_ptr<TrackEntry> entry, float mix);
  double switch_point(const TrackEntry& previous, float delay, float mix) const;
  void advance(int track, Track& t, double dt);
  void fire(int track, TrackEntry& e, double from, double to);
  void advance_mixing(TrackEntry& e, double dt);
  void apply_entry(TrackEntry& e, Skeleton& sk, bool current, size_t depth);
  void apply_timelines(const TrackEntry& e, Skeleton& sk, bool current) const;
  Pose& scratch(size_t index);
  static void capture(const Skeleton& sk, Pose& pose);
  static void restore(Skeleton& sk, const Pose& pose);
  static void blend_from(Skeleton& sk, const Pose& from, float weight);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
  float default_mix_ = 0;
  float time_scale_ = 1;
  std::vector<Pending> pending_;
  std::deque<Pose> scratch_;
};

}  // namespace eng::skeleton
