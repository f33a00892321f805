/*
 * Plays animations on numbered tracks and writes the resulting pose into a Skeleton. update moves
 * time: advance steps each track's current entry, starts queued entries at their switch points and
 * has fire collect events, which reach the callbacks last. apply then builds the pose from a reset
 * skeleton, track by track, without moving time. The two meet in TrackEntry: start_entry links an
 * entry to the one it fades from, advance_mixing runs the fade, apply_entry blends both, and the
 * applied mark steers the next start_entry.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/io/log.h"

namespace eng::skeleton {
namespace {

// Exported key times are rounded; a step that lands within this of a key or loop end reaches it.
constexpr double kEpsilon = 1e-6;

// Has no length and no keys, so a track that fades to it lets the pose below show through. It is
// static because entries and pending completions keep a plain pointer to it.
const Animation& empty_animation() {
  static const Animation empty{"", 0, {}, {}, {}, {}};
  return empty;
}

// Brings an angle into [-180, 180): 350 gives -10 and -190 gives 170. fmod keeps the sign of its
// argument, hence the correction below.
float wrap_degrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

// Index of the last key at or before time, or -1.
int key_at(const std::vector<float>& times, double time) {
  // times must be ascending. With keys at 0, 0.5 and 1, time 0.5 returns 1.
  auto it = std::upper_bound(times.begin(), times.end(), static_cast<float>(time));
  return static_cast<int>(it - times.begin()) - 1;
}

}  // namespace

// A loop wraps, so 2.5 s into a 1 s loop is 0.5; without loop the last moment is held. Zero
// duration is answered first, since fmod by 0 yields no number.
double TrackEntry::animation_time() const {
  const double d = animation->duration;
  if (d <= 0) return 0;
  if (loop) return std::fmod(track_time, d);
  return std::min(track_time, d);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

// Callers turn away negative indexes first. An index past the end grows the list and can leave
// tracks without an entry, so other methods test current before using it.
AnimationState::Track& AnimationState::track_at(int track) {
  if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
  return tracks_[track];
}

std::unique_ptr<TrackEntry> AnimationState::make_entry(const Animation* anim, bool loop) const {
  auto e = std::make_unique<TrackEntry>();
  e->animation = anim;
  e->loop = loop;
  return e;
}

// Pairs are directed: a mix set from A to B does not apply from B to A.
float AnimationState::mix_for(const Animation* from, const Animation* to) const {
  auto it = mixes_.find({from, to});
  return it == mixes_.end() ? default_mix_ : it->second;
}

bool AnimationState::set_mix(std::string_view from, std::string_view to, float seconds) {
  const Animation* a = data_->find_animation(from);
  const Animation* b = data_->find_animation(to);
  if (!a || !b) return false;
  mixes_[{a, b}] = seconds;
  return true;
}

// Makes entry the current one and decides what it fades from. A negative mix asks for the value
// from mix_for, and 0 is a hard cut. The replaced entry lives on in mixing_from, together with any
// fade it was still in. If A is showing and B is replaced by C before apply has run, C fades from
// A with B's timing.
void AnimationState::start_entry(Track& t, std::unique_ptr<TrackEntry> entry, float mix) {
  std::unique_ptr<TrackEntry>& cur = t.current;
  if (cur) {
    if (!cur->applied) {
      // Never shown: the new entry takes over whatever it was fading from, with no fade of its own.
      entry->mixing_from = std::move(cur->mixing_from);
      entry->mix_time = cur->mix_time;
      entry->mix_duration = cur->mix_duration;
    } else {
      float d = mix >= 0 ? mix : mix_for(cur->animation, entry->animation);
      if (d > 0) {
        entry->mix_duration = d;
        entry->mixing_from = std::move(cur);
      }
    }
  }
  t.current = std::move(entry);
}

bool AnimationState::set_animation(int track, std::string_view name, bool loop, float mix) {
  const Animation* anim = data_->find_animation(name);
  if (!anim || track < 0) {
    log_line("skeleton " + data_->name + ": no animation \"" + std::string(name) + "\"");
    return false;
  }
  Track& t = track_at(track);
  t.queue.clear();
  start_entry(t, make_entry(anim, loop), mix);
  return true;
}

// Gives the track time of previous at which the next entry starts. A positive delay is that time
// itself; otherwise the fade is placed to finish with the current loop, or earlier by a negative
// delay. A 2 s loop at 3.1 s ends next at (floor(1.55) + 1) * 2 = 4, so a 0.2 s mix starts at 3.8.
double AnimationState::switch_point(const TrackEntry& previous, float delay, float mix) const {
  if (delay > 0) return delay;
  const double d = previous.animation->duration;
  double end = d;
  if (previous.loop && d > 0) end = (std::floor(previous.track_time / d + kEpsilon) + 1) * d;
  return std::max(0.0, end - mix + delay);
}

bool AnimationState::add_animation(int track, std::string_view name, bool loop, float delay, float mix) {
  const Animation* anim = data_->find_animation(name);
  if (!anim || track < 0) {
    log_line("skeleton " + data_->name + ": no animation \"" + std::string(name) + "\"");
    return false;
  }
  Track& t = track_at(track);
  if (!t.current) {
    start_entry(t, make_entry(anim, loop), mix);
    return true;
  }
  const TrackEntry& previous = t.queue.empty() ? *t.current : *t.queue.back();
  auto e = make_entry(anim, loop);
  // While the entry waits, mix_duration only stores the requested fade; advance takes it out and
  // passes it to start_entry.
  e->mix_duration = mix >= 0 ? mix : mix_for(previous.animation, anim);
  e->start_after = switch_point(previous, delay, e->mix_duration);
  t.queue.push_back(std::move(e));
  return true;
}

void AnimationState::set_empty_animation(int track, float mix) {
  if (track < 0) return;
  Track& t = track_at(track);
  t.queue.clear();
  // The clamp is needed because start_entry reads a negative mix as a request for the table.
  start_entry(t, make_entry(&empty_animation(), false), std::max(0.0f, mix));
}

void AnimationState::clear_track(int track) {
  // This drops the queue and any fade at once and puts the track's alpha back to its default.
  if (track >= 0 && track < static_cast<int>(tracks_.size())) tracks_[track] = Track{};
}

void AnimationState::clear_tracks() {
  tracks_.clear();
}

void AnimationState::set_track_alpha(int track, float alpha) {
  if (track >= 0) track_at(track).alpha = std::clamp(alpha, 0.0f, 1.0f);
}

const TrackEntry* AnimationState::current(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
  return tracks_[track].current.get();
}

std::string_view AnimationState::current_animation(int track) const {
  const TrackEntry* e = current(track);
  return e ? std::string_view(e->animation->name) : std::string_view();
}

int AnimationState::frame_count(std::string_view name) const {
  const Animation* anim = data_->find_animation(name);
  if (!anim) return 0;
  // A known animation of zero length still counts as one frame; 0 means an unknown name.
  return std::max(1, static_cast<int>(std::lround(anim->duration * kAnimationFps)));
}

double AnimationState::frame(int track) const {
  const TrackEntry* e = current(track);
  return e ? e->animation_time() * kAnimationFps : 0;
}

void AnimationState::set_frame(int track, double frame) {
  if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[track].current) return;
  TrackEntry& e = *tracks_[track].current;
  e.track_time = std::max(0.0, frame / kAnimationFps);
  // Marked as started, so the next update raises only events after this time, not those from 0 up
  // to it. Clearing completed lets the end be reported again.
  e.started = true;
  e.completed = false;
}

void AnimationState::restart() {
  for (Track& t : tracks_) {
    if (!t.current) continue;
    t.current->track_time = 0;
    // Unlike in set_frame, the next update counts as the first again, so keys at time 0 are raised
    // anew. Queue and alpha stay.
    t.current->started = false;
    t.current->completed = false;
    t.current->mixing_from.reset();
    t.current->mix_time = t.current->mix_duration = 0;
  }
}

// ---- time ----

void AnimationState::update(float dt) {
  if (dt > 0 && time_scale_ > 0) {
    for (size_t i = 0; i < tracks_.size(); ++i)
      advance(static_cast<int>(i), tracks_[i], static_cast<double>(dt) * time_scale_);
  }
  // Deliver after the whole update; a callback may change the tracks it reads about.
  std::vector<Pending> delivered;
  // Taking the list out leaves pending_ empty, so a callback that calls update again neither
  // delivers an event twice nor changes the list being walked.
  delivered.swap(pending_);
  for (const Pending& p : delivered) {
    if (p.animation) {
      if (on_complete) on_complete(p.track, p.animation->name);
    } else if (on_event) {
      on_event(p.track, p.event);
    }
  }
}

// Time first runs past the switch point and is then split there: the old entry raises events up to
// switch_at, the new one takes the rest. This repeats, because one long step can pass through
// several short entries.
void AnimationState::advance(int track, Track& t, double dt) {
  if (!t.current) return;
  TrackEntry* e = t.current.get();
  double before = e->track_time;
  e->track_time += dt * e->time_scale;
  if (e->mixing_from) advance_mixing(*e, dt);
  while (!t.queue.empty() && e->track_time + kEpsilon >= t.queue.front()->start_after) {
    // The queued entry starts inside this step; what is left of the step carries into it.
    double switch_at = t.queue.front()->start_after;
    fire(track, *e, before, switch_at);
    // The excess is turned back into unscaled seconds before the new entry's scale applies: at
    // scale 2, track time 1.3 and a switch at 1.0 leave 0.15 s. The lower bound prevents a
    // division by zero.
    double overshoot = (e->track_time - switch_at) / std::max(1e-6f, e->time_scale);
    std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
    t.queue.pop_front();
    float mix = next->mix_duration;
    next->mix_duration = 0;
    start_entry(t, std::move(next), mix);
    e = t.current.get();
    before = -1;
    e->track_time = std::max(0.0, overshoot) * e->time_scale;
    e->mix_time = static_cast<float>(std::max(0.0, overshoot));
  }
  fire(track, *e, before, e->track_time);
}

// The outgoing entry keeps moving at its own time scale but raises no more events. The fade runs
// on dt alone, without either entry's scale. Dropping mixing_from at the end frees the whole chain
// behind it.
void AnimationState::advance_mixing(TrackEntry& e, double dt) {
  TrackEntry& from = *e.mixing_from;
  from.track_time += dt * from.time_scale;
  if (from.mixing_from) advance_mixing(from, dt);
  e.mix_time += static_cast<float>(dt);
  if (e.mix_time >= e.mix_duration) {
    e.mixing_from.reset();
    e.mix_time = e.mix_duration = 0;
  }
}

// Raises the keyed events in (from, to] of track time (from the first update: [0, to]) and the
// loop ends crossed on the way, in time order.
void AnimationState::fire(int track, TrackEntry& e, double from, double to) {
  const Animation& anim = *e.animation;
  const double d = anim.duration;
  const bool first = !e.started;
  e.started = true;
  auto fire_key = [&](const EventKey& k) {
    Event ev;
    ev.data = &data_->events[k.event];
    ev.time = k.time;
    ev.int_value = k.int_value;
    ev.float_value = k.float_value;
    ev.string_value = k.string_value;
    ev.volume = k.volume;
    ev.balance = k.balance;
    pending_.push_back({track, nullptr, std::move(ev)});
  };
  auto in_range = [&](double t) {
    // The tolerance shifts both ends alike, so a key 1e-7 past the end of this step fires now and
    // is skipped by the next.
    return (first ? t >= -kEpsilon : t > from + kEpsilon) && t <= to + kEpsilon;
  };

  if (!e.loop || d <= 0) {
    for (const EventKey& k : anim.events)
      if (in_range(k.time)) fire_key(k);
    if (!e.completed && to + kEpsilon >= d && (to > from || first)) {
      // A non-looping entry reports its end once; a loop of zero length stays unmarked and reports
      // on each update that moves its time.
      e.completed = !e.loop;
      pending_.push_back({track, &anim, {}});
    }
    return;
  }
  // With d = 1 and a step from 0.9 to 2.1, loops 0, 1 and 2 are walked and the ends at 1 and 2
  // reported; the end at 3 is out of range.
  long loop = first ? 0 : static_cast<long>(std::floor(std::max(0.0, from) / d + kEpsilon));
  const long last_loop = static_cast<long>(std::floor(to / d + kEpsilon));
  for (; loop <= last_loop; ++loop) {
    const double base = loop * d;
    for (const EventKey& k : anim.events)
      if (in_range(base + k.time) && k.time < d - kEpsilon) fire_key(k);
    // A key at the very end fires with this loop's end, not as the next loop's start.
    for (const EventKey& k : anim.events)
      if (k.time >= d - kEpsilon && in_range(base + k.time)) fire_key(k);
    const double end = base + d;
    if (in_range(end) && end > 0) pending_.push_back({track, &anim, {}});
  }
}

// ---- pose ----

AnimationState::Pose& AnimationState::scratch(size_t index) {
  while (scratch_.size() <= index) scratch_.emplace_back();
  // Callers hold references to lower poses while asking for higher ones, so growing scratch_ must
  // leave existing elements where they are.
  return scratch_[index];
}

// Saves only what blend_from blends, bones and slot colours; attachments and draw order are not
// undone by restore.
void AnimationState::capture(const Skeleton& sk, Pose& pose) {
  pose.bones = sk.bone_poses();
  pose.colors.resize(sk.slot_poses().size());
  for (size_t i = 0; i < pose.colors.size(); ++i) pose.colors[i] = sk.slot_poses()[i].color;
}

void AnimationState::restore(Skeleton& sk, const Pose& pose) {
  sk.bone_poses() = pose.bones;
  for (size_t i = 0; i < pose.colors.size(); ++i) sk.slot_poses()[i].color = pose.colors[i];
}

// skeleton = from + (skeleton - from) * weight, turning the short way round.
void AnimationState::blend_from(Skeleton& sk, const Pose& from, float w) {
  // Weight 1 keeps the skeleton's pose and 0 gives from. Turning from 170 to -170 at weight 0.5
  // wraps -340 to 20 and lands on 180 instead of 0.
  auto& bones = sk.bone_poses();
  for (size_t i = 0; i < bones.size(); ++i) {
    BonePose& b = bones[i];
    const BonePose& f = from.bones[i];
    b.x = f.x + (b.x - f.x) * w;
    b.y = f.y + (b.y - f.y) * w;
    b.rotation = f.rotation + wrap_degrees(b.rotation - f.rotation) * w;
    b.scale_x = f.scale_x + (b.scale_x - f.scale_x) * w;
    b.scale_y = f.scale_y + (b.scale_y - f.scale_y) * w;
    b.shear_x = f.shear_x + (b.shear_x - f.shear_x) * w;
    b.shear_y = f.shear_y + (b.shear_y - f.shear_y) * w;
  }
  auto& slots = sk.slot_poses();
  for (size_t i = 0; i < slots.size(); ++i) {
    Rgba& c = slots[i].color;
    const Rgba& f = from.colors[i];
    c = {f.r + (c.r - f.r) * w, f.g + (c.g - f.g) * w, f.b + (c.b - f.b) * w, f.a + (c.a - f.a) * w};
  }
}

// Tracks are laid over one another in index order, so a later one overrides what it keys. Alpha
// weighs bones and colours only; attachments and draw order of a partly weighted track take full
// effect.
void AnimationState::apply(Skeleton& sk) {
  sk.reset_pose();
  size_t depth = 0;
  for (Track& t : tracks_) {
    if (!t.current) continue;
    if (t.alpha >= 1) {
      apply_entry(*t.current, sk, true, depth);
    } else {
      Pose& below = scratch(depth++);
      capture(sk, below);
      apply_entry(*t.current, sk, true, depth);
      blend_from(sk, below, t.alpha);
    }
    t.current->applied = true;
  }
}

// A fading entry: the pose it fades from (itself possibly fading) and its own pose are taken over
// the same pose below, then crossfaded, so a property keyed by only one side fades to or from
// the pose below.
void AnimationState::apply_entry(TrackEntry& e, Skeleton& sk, bool current, size_t depth) {
  if (!e.mixing_from) {
    apply_timelines(e, sk, current);
    return;
  }
  // Each level of a fade takes two scratch poses and the next starts two higher: for C fading from
  // B fading from A at depth 0, C uses 0 and 1, B uses 2 and 3. Sharing them would overwrite a
  // pose still needed.
  Pose& below = scratch(depth);
  Pose& from = scratch(depth + 1);
  capture(sk, below);
  apply_entry(*e.mixing_from, sk, false, depth + 2);
  capture(sk, from);
  restore(sk, below);
  apply_timelines(e, sk, current);
  // At 0.05 s into a 0.2 s fade the weight is 0.25, a quarter of the new pose.
  const float w = e.mix_duration > 0 ? std::min(1.0f, e.mix_time / e.mix_duration) : 1.0f;
  blend_from(sk, from, w);
}

void AnimationState::apply_timelines(const TrackEntry& e, Skeleton& sk, bool current) const {
  const Animation& anim = *e.animation;
  const double time = e.animation_time();
  auto& bones = sk.bone_poses();
  auto& slots = sk.slot_poses();
  float v[4];
  for (const CurveTimeline& tl : anim.curves) {
    // A timeline without a sample for this time leaves its property as the pose below has it.
    if (!tl.sample(static_cast<float>(time), v)) continue;
    // This relies on the enum order: colour kinds, whose target is a slot, come from rgba on, and
    // bone kinds before it.
    if (tl.kind >= TimelineKind::rgba) {
      Rgba& c = slots[tl.target].color;
      if (tl.kind == TimelineKind::alpha) {
        c.a = v[0];
      } else {
        c.r = v[0];
        c.g = v[1];
        c.b = v[2];
        if (tl.kind == TimelineKind::rgba) c.a = v[3];
      }
      continue;
    }
    BonePose& b = bones[tl.target];
    // Keys are relative to the setup pose, not to the pose below: setup rotation 30 with a key of
    // 15 gives 45, while scale multiplies, so 2 with 0.5 gives 1.
    const BoneData& s = data_->bones[tl.target];
    switch (tl.kind) {
      case TimelineKind::rotate:
        b.rotation = s.rotation + v[0];
        break;
      case TimelineKind::translate:
        b.x = s.x + v[0];
        b.y = s.y + v[1];
        break;
      case TimelineKind::translate_x:
        b.x = s.x + v[0];
        break;
      case TimelineKind::translate_y:
        b.y = s.y + v[0];
        break;
      case TimelineKind::scale:
        b.scale_x = s.scale_x * v[0];
        b.scale_y = s.scale_y * v[1];
        break;
      case TimelineKind::scale_x:
        b.scale_x = s.scale_x * v[0];
        break;
      case TimelineKind::scale_y:
        b.scale_y = s.scale_y * v[0];
        break;
      case TimelineKind::shear:
        b.shear_x = s.shear_x + v[0];
        b.shear_y = s.shear_y + v[1];
        break;
      case TimelineKind::shear_x:
        b.shear_x = s.shear_x + v[0];
        break;
      case TimelineKind::shear_y:
        b.shear_y = s.shear_y + v[0];
        break;
      default:
        break;
    }
  }
  if (!current) return;  // a fading-out entry leaves attachments and draw order to the new one
  for (const AttachmentTimeline& tl : anim.attachments) {
    // Attachments change in steps: a key holds until the next one, and before the first the slot
    // stays as it is.
    int k = key_at(tl.times, time);
    if (k >= 0) slots[tl.slot].attachment = tl.keys[k];
  }
  for (const DrawOrderTimeline& tl : anim.draw_order) {
    int k = key_at(tl.times, time);
    if (k < 0) continue;
    // An empty list stands for the unchanged order, written out as 0, 1, 2 and so on.
    if (tl.orders[k].empty()) {
      auto& order = sk.draw_order();
      for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    } else {
      sk.draw_order() = tl.orders[k];
    }
  }
}

}  // namespace eng::skeleton
