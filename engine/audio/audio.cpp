/*
 * Keeps the game thread's books for sounds, voices and groups, and turns each change into a
 * numbered Command for the mixer. With a device on its own thread the commands pass through a
 * queue; otherwise send() applies them on the spot. News travels back as notices and a processed
 * sequence number, which service() reads to free slots that ended and to drop buffers the mixer
 * has finished with. Streamed sounds add a third party: cursors listed in feeding_ are topped up
 * by the feeder loop or by fill_all(), so that list is guarded by feed_mutex_.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/audio/stream.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng::audio {

// One loaded sound, held by shared_ptr from the sound table, voice slots, group tracks and the
// garbage list. The mixer gets raw pointers into samples, so an owner must remain until the mixer
// has passed the command that stops using them.
struct SoundData {
  std::string name;
  int channels = 1;
  int64_t frames = 0;
  std::vector<float> samples;        // whole sound, unless streamed
  std::optional<StreamInfo> stream;  // set for sounds read from disk while they play
};

namespace {

// A plain pointer that owns nothing; the Audio destructor clears it if it still points to that
// object.
Audio* g_instance = nullptr;

// The generation sits above the low 16 bits and the slot within them: slot 3 in generation 1 gives
// 65536 + 3 = 65539. Generations given out by play() start at 1, so a real voice cannot get id 0,
// which means an empty handle.
uint64_t make_voice_id(uint32_t slot, uint32_t gen) {
  return static_cast<uint64_t>(gen) << 16 | slot;
}

// NaN, infinities, zero and negative times all become 0, so callers can pass game values
// unchecked. At 48 kHz, 0.5 s gives 24000 frames.
int64_t seconds_to_frames(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return static_cast<int64_t>(std::llround(seconds * kRate));
}

// Resource names come from game data; they must stay a single file name inside the sounds folder.
bool safe_resource_name(std::string_view name) {
  // The leading dot rules out hidden files as well as "." and "..".
  if (name.empty() || name.front() == '.') return false;
  // The explicit length 3 is needed because the set contains a NUL, at which a plain C string
  // would end.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

Audio* instance() {
  return g_instance;
}
void set_instance(Audio* audio) {
  g_instance = audio;
}

// config_ is declared before mixer_, so it is already filled when the mixer's sizes are read from
// it. The slot tables take their size from the mixer itself, which keeps indices on both sides
// equal. The cap of 1024 voices also keeps a slot number within the 16 bits it has in a voice id.
Audio::Audio(Config config)
    : config_(std::move(config)),
      mixer_(std::clamp(config_.max_voices, 1, 1024), std::clamp(config_.max_groups, 1, 64)),
      slots_(static_cast<size_t>(mixer_.voice_count())),
      group_slot_owner_(static_cast<size_t>(mixer_.group_count()), 0) {
  mixer_.set_master_guard(config_.master_guard);
}

// The device is closed first because its callback uses mixer_ and the observer, which are members
// about to be destroyed.
Audio::~Audio() {
  close_device();
  if (g_instance == this) g_instance = nullptr;
}

// ---------------------------------------------------------------- plumbing

void Audio::send(Command c) {
  // Numbers rise by one per command. Callers read seq_ right after send() to learn the number of
  // the command they just sent, so nothing else may be sent in between.
  c.seq = ++seq_;
  // In the browser the device pulls its blocks on this same thread, between frames: nothing races.
  if (!device_ || !kDeviceHasOwnThread) {
    mixer_.apply(c);
    return;
  }
  // The callback drains the queue every few milliseconds; a full queue only waits that long.
  for (int tries = 0; !mixer_.commands().push(c); ++tries) {
    // After 200 sleeps of at least 1 ms each, about a fifth of a second, the game thread gives up
    // rather than hang.
    if (tries == 200) {
      eng::log_line("audio: command queue stuck, command dropped");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Keeps a buffer or cursor alive until the mixer has processed command seq, the one after which it
// no longer reads it. Call it after sending that command and before dropping the slot's own
// reference.
void Audio::retire(std::shared_ptr<void> keep, uint64_t seq) {
  if (!keep) return;
  if (mixer_.processed_seq() >= seq) return;  // the mixer already let go
  garbage_.emplace_back(seq, std::move(keep));
}

// Catches up with the mixer. Methods that depend on what is still playing call it first, so a
// voice that ended by itself counts as gone. It may release slots and stop groups.
void Audio::service() {
  Notice n;
  while (mixer_.notices().pop(n)) {
    if (n.kind == Notice::VoiceEnded) {
      // A notice can arrive after its slot was stopped and given to a newer voice; the generation
      // check keeps it from ending that one.
      if (n.slot < slots_.size() && slots_[n.slot].used && slots_[n.slot].gen == n.gen) release_slot(n.slot);
    } else if (n.slot < group_slot_owner_.size()) {
      auto it = groups_.find(group_slot_owner_[n.slot]);
      // A group that ran out goes through the normal stop path to return its slot and cursors, but
      // no stop is recorded.
      if (it != groups_.end() && it->second.playing && it->second.gen == n.gen)
        stop_group_entry(it->second, false);
    }
  }
  uint64_t done = mixer_.processed_seq();
  std::erase_if(garbage_, [done](const auto& g) { return g.first <= done; });
}

void Audio::feed(const std::shared_ptr<StreamCursor>& cursor) {
  std::lock_guard lock(feed_mutex_);
  feeding_.push_back(cursor);
}

void Audio::unfeed(const std::shared_ptr<StreamCursor>& cursor) {
  std::lock_guard lock(feed_mutex_);
  std::erase(feeding_, cursor);
}

// Copies the list under the lock and fills outside it, so feed() and unfeed() do not wait for
// decoding. The copied pointers keep the cursors alive meanwhile.
void Audio::fill_all() {
  std::vector<std::shared_ptr<StreamCursor>> batch;
  {
    std::lock_guard lock(feed_mutex_);
    batch = feeding_;
  }
  for (auto& c : batch) c->fill();
}

// Body of the feeder thread. feeder_quit_ and feeding_ are read with the mutex held, while the
// filling runs unlocked so the game thread can add or remove cursors.
void Audio::feeder_loop() {
  std::unique_lock lock(feed_mutex_);
  while (!feeder_quit_) {
    std::vector<std::shared_ptr<StreamCursor>> batch = feeding_;
    lock.unlock();
    for (auto& c : batch) c->fill();
    // Drops the references before locking again. If unfeed() ran meanwhile, this may be the last
    // one, and the cursor is then destroyed without holding up the game thread.
    batch.clear();
    lock.lock();
    // A ring holds a third of a second; topping up every few milliseconds is plenty.
    feed_cv_.wait_for(lock, std::chrono::milliseconds(4), [this] { return feeder_quit_; });
  }
}

// Clears the game thread's side without telling the mixer, so the voice must have ended or its
// Stop must have been sent. gen stays as it is, because the next play() counts on from it to make
// old handles fail.
void Audio::release_slot(uint32_t slot) {
  VoiceSlot& s = slots_[slot];
  if (s.cursor) unfeed(s.cursor);
  s.used = false;
  s.data.reset();
  s.cursor.reset();
}

// The order matters: the name is read and both references are retired before release_slot() resets
// them. With record false, as when a voice gives way to a new one, the sound log gets no stop
// entry.
void Audio::stop_slot(uint32_t slot, bool record) {
  VoiceSlot& s = slots_[slot];
  if (!s.used) return;
  if (record) eng::records::sound_stopped(s.data->name);
  send(voice_command(Op::Stop, s));
  retire(s.data, seq_);
  retire(s.cursor, seq_);
  release_slot(slot);
}

// Turns a handle into its live slot, or null when the voice ended, was stopped or its slot was
// reused. Id 65539 splits into slot 3 and generation 1, and both must match a slot in use.
Audio::VoiceSlot* Audio::slot_of(Voice voice) {
  service();
  uint32_t slot = static_cast<uint32_t>(voice.id & 0xFFFF);
  uint32_t gen = static_cast<uint32_t>(voice.id >> 16);
  if (!voice || slot >= slots_.size()) return nullptr;
  VoiceSlot& s = slots_[slot];
  return s.used && s.gen == gen ? &s : nullptr;
}

std::shared_ptr<SoundData> Audio::data_of(Sound sound) const {
  auto it = sounds_.find(sound.id);
  return it == sounds_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- device

void Audio::device_callback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<Audio*>(user);
  // A stereo frame is two floats, 8 bytes, so a block of 2048 bytes holds 256 frames.
  int frames = len / static_cast<int>(2 * sizeof(float));
  // Read before rendering, because the observer wants the number of the block's first frame and
  // rendering moves the count on.
  int64_t first = self->mixer_.frames_rendered();
  self->mixer_.render(reinterpret_cast<float*>(stream), frames);
  if (Observer fn = self->observer_)
    fn(self->observer_user_, reinterpret_cast<const float*>(stream), frames, first);
}

// ---------------------------------------------------------------- sounds

Sound Audio::add_sound(std::shared_ptr<SoundData> data) {
  Sound s{next_sound_++};
  sounds_[s.id] = std::move(data);
  return s;
}

Sound Audio::load_file(const std::string& path, std::string_view record_name) {
  std::error_code ec;
  // The error_code overload reports trouble as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    eng::log_line("audio: " + std::string(record_name) + ": no such file " + path);
    return {};
  }
  std::byte head[12]{};
  size_t got = 0;
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof(head));
    // A file shorter than 12 bytes gives a smaller count, and sniff() sees just the bytes that
    // were read.
    got = static_cast<size_t>(in.gcount());
  }
  if (sniff(std::span(head, got)) == Format::Ogg) {
    std::optional<StreamInfo> info = probe_ogg_file(path, record_name);
    if (!info) return {};
    // The comparison is strict: with the default 10 s at 48 kHz, 480000 frames are still decoded
    // whole and 480001 are streamed. WAV files skip this branch and are decoded whole at any
    // length.
    if (info->frames > seconds_to_frames(config_.stream_threshold_seconds)) {
      auto data = std::make_shared<SoundData>();
      data->name = std::string(record_name);
      data->channels = info->channels;
      data->frames = info->frames;
      data->stream = std::move(info);
      return add_sound(std::move(data));
    }
  }
  std::optional<std::vector<std::byte>> bytes = read_file_bytes(path);
  if (!bytes) {
    eng::log_line("audio: " + std::string(record_name) + ": cannot read " + path);
    return {};
  }
  return load_bytes(*bytes, record_name);
}

Sound Audio::load_bytes(std::span<const std::byte> bytes, std::string_view record_name) {
  std::optional<Pcm> pcm;
  switch (sniff(bytes)) {
    case Format::Ogg:
      pcm = decode_ogg(bytes, record_name);
      break;
    case Format::Wav:
      pcm = decode_wav(bytes, record_name);
      break;
    case Format::Unknown:
      eng::log_line("audio: " + std::string(record_name) + ": not a sound file (neither Ogg nor WAV)");
      break;
  }
  // A failed decode and a sound without frames both end as an empty handle, so neither gets into
  // the sound table.
  if (!pcm || pcm->frames() == 0) return {};
  auto data = std::make_shared<SoundData>();
  data->name = std::string(record_name);
  data->channels = pcm->channels;
  data->frames = pcm->frames();
  data->samples = std::move(pcm->samples);
  return add_sound(std::move(data));
}

Sound Audio::load_pcm16(std::span<const std::byte> bytes, int sample_rate, std::string_view record_name) {
  std::optional<Pcm> pcm = decode_pcm16(bytes, sample_rate, record_name);
  if (!pcm || pcm->frames() == 0) return {};
  auto data = std::make_shared<SoundData>();
  data->name = std::string(record_name);
  data->channels = 1;
  data->frames = pcm->frames();
  data->samples = std::move(pcm->samples);
  return add_sound(std::move(data));
}

Sound Audio::load_builtin(std::string_view resource_name) {
  // A cached handle is used only while its sound is still loaded. Failures are not cached, so a
  // missing file is looked up again at the next call.
  if (auto it = builtins_.find(resource_name); it != builtins_.end() && valid(it->second)) return it->second;
  if (!safe_resource_name(resource_name)) {
    eng::log_line("audio: refusing built-in sound name \"" + std::string(resource_name) + "\"");
    return {};
  }
  Sound s = load_file(config_.builtin_dir + "/" + std::string(resource_name) + ".ogg", resource_name);
  if (s) builtins_[std::string(resource_name)] = s;
  return s;
}

void Audio::unload(Sound sound) {
  if (!valid(sound)) return;
  // Voices are stopped before the table entry goes. Groups are left alone: their tracks share the
  // data and can go on playing it.
  stop_sound(sound);
  sounds_.erase(sound.id);
  std::erase_if(builtins_, [&](const auto& b) { return b.second == sound; });
}

bool Audio::valid(Sound sound) const {
  return sounds_.count(sound.id) != 0;
}

double Audio::length(Sound sound) const {
  return static_cast<double>(length_frames(sound)) / kRate;
}

int64_t Audio::length_frames(Sound sound) const {
  auto d = data_of(sound);
  return d ? d->frames : 0;
}

bool Audio::streamed(Sound sound) const {
  auto d = data_of(sound);
  return d && d->stream.has_value();
}

std::string Audio::name(Sound sound) const {
  auto d = data_of(sound);
  return d ? d->name : std::string();
}

// ---------------------------------------------------------------- voices

Voice Audio::play(Sound sound, int priority, bool loop, float gain) {
  service();
  auto data = data_of(sound);
  if (!data) return {};
  uint32_t slot = UINT32_MAX;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].used) {
      slot = i;
      break;
    }
  }
  // All slots are busy, so one must give way. With (priority, order) of (5, 1), (2, 7) and (2, 3)
  // the third is the victim: lowest priority, then earliest start. A new sound of priority 2
  // replaces it; one of priority 1 gets an empty handle.
  if (slot == UINT32_MAX) {
    uint32_t victim = 0;
    for (uint32_t i = 1; i < slots_.size(); ++i) {
      const VoiceSlot& a = slots_[i];
      const VoiceSlot& b = slots_[victim];
      if (a.priority < b.priority || (a.priority == b.priority && a.order < b.order)) victim = i;
    }
    if (priority < slots_[victim].priority) return {};
    stop_slot(victim, false);
    slot = victim;
  }
  std::shared_ptr<StreamCursor> cursor;
  if (data->stream) {
    cursor = StreamCursor::open(*data->stream, 0, data->frames, loop);
    if (!cursor) return {};
  }
  VoiceSlot& s = slots_[slot];
  s.used = true;
  // Skips 0 on wrap-around, so slot 0 cannot produce the id of an empty handle.
  s.gen = s.gen == UINT32_MAX ? 1 : s.gen + 1;
  s.sound = sound.id;
  s.data = data;
  s.cursor = cursor;
  s.priority = priority;
  s.order = ++play_order_;
  s.loop = loop;
  s.paused = false;
  s.gain = gain;
  s.pending_pos = 0;
  Command c = voice_command(Op::Play, s);
  // A streamed sound has no samples and passes null here, with the cursor set instead. Both are
  // raw pointers; the slot's data and cursor members own what they point to.
  c.samples = data->samples.empty() ? nullptr : data->samples.data();
  c.cursor = cursor.get();
  c.channels = data->channels;
  c.length = data->frames;
  c.loop = loop;
  c.gain = gain;
  // Listed for filling before the mixer hears of it, so a cursor in use is already being topped
  // up.
  if (cursor) feed(cursor);
  send(c);
  // Until the mixer reaches this Play, position() answers with pending_pos, here 0, instead of
  // what the slot's previous voice left behind.
  s.pos_seq = seq_;
  eng::records::sound_played(data->name, loop);
  return Voice{make_voice_id(slot, s.gen)};
}

void Audio::stop(Voice voice) {
  // stop_slot() wants an index, which is the slot's distance from the start of the vector.
  if (VoiceSlot* s = slot_of(voice)) stop_slot(static_cast<uint32_t>(s - slots_.data()), true);
}

void Audio::stop_sound(Sound sound) {
  service();
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used && slots_[i].sound == sound.id) stop_slot(i, true);
}

void Audio::stop_all() {
  service();
  for (uint32_t i = 0; i < slots_.size(); ++i) stop_slot(i, true);
  for (auto& [id, g] : groups_)
    if (g.playing) stop_group_entry(g, true);
}

bool Audio::is_playing(Voice voice) {
  return slot_of(voice) != nullptr;
}

bool Audio::is_playing(Sound sound) {
  service();
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const VoiceSlot& s) { return s.used && s.sound == sound.id; });
}

// s must be an element of slots_, not a copy, because the slot number is computed from its
// address. The generation tells the mixer which use of the slot is meant.
Command Audio::voice_command(Op op, const VoiceSlot& s) const {
  Command c;
  c.op = op;
  c.slot = static_cast<uint32_t>(&s - slots_.data());
  c.gen = s.gen;
  return c;
}

void Audio::set_paused(Voice voice, bool paused) {
  VoiceSlot* s = slot_of(voice);
  if (!s || s->paused == paused) return;
  s->paused = paused;
  send(voice_command(paused ? Op::Pause : Op::Resume, *s));
}

void Audio::pause(Voice voice) {
  set_paused(voice, true);
}
void Audio::resume(Voice voice) {
  set_paused(voice, false);
}

bool Audio::is_paused(Voice voice) {
  VoiceSlot* s = slot_of(voice);
  return s && s->paused;
}

void Audio::set_gain(Voice voice, float gain, double fade_seconds) {
  VoiceSlot* s = slot_of(voice);
  if (!s || !std::isfinite(gain)) return;
  // Stores the target at once, so gain() returns the final value even while the fade is still
  // running. Negative gains become 0.
  s->gain = std::max(0.0f, gain);
  Command c = voice_command(Op::Gain, *s);
  c.gain = s->gain;
  c.ramp = seconds_to_frames(fade_seconds);
  send(c);
}

float Audio::gain(Voice voice) {
  VoiceSlot* s = slot_of(voice);
  return s ? s->gain : 0.0f;
}

double Audio::position(Voice voice) {
  VoiceSlot* s = slot_of(voice);
  if (!s) return 0.0;
  uint32_t slot = static_cast<uint32_t>(s - slots_.data());
  // After a seek to 2 s, pending_pos is 96000 at 48 kHz and is returned until the mixer has
  // applied the Seek; from then on its own counter is used. Without this a caller could read the
  // old position just after setting a new one.
  int64_t pos = mixer_.voice_seq(slot) >= s->pos_seq ? mixer_.voice_position(slot) : s->pending_pos;
  return static_cast<double>(std::clamp<int64_t>(pos, 0, s->data->frames)) / kRate;
}

void Audio::set_position(Voice voice, double seconds) {
  VoiceSlot* s = slot_of(voice);
  if (!s) return;
  int64_t frames = s->data->frames;
  // Clamps to the last frame rather than the end: seeking to 10 s in a 2 s sound lands on frame
  // 95999 of 96000.
  int64_t pos = std::clamp<int64_t>(seconds_to_frames(seconds), 0, frames > 0 ? frames - 1 : 0);
  std::shared_ptr<StreamCursor> cursor;
  if (s->data->stream) {
    // A streamed voice gets a second cursor opened at the new position, since the mixer may still
    // be reading the old one. If it cannot be opened, the voice plays on unchanged.
    cursor = StreamCursor::open(*s->data->stream, pos, frames, s->loop);
    if (!cursor) return;
  }
  Command c = voice_command(Op::Seek, *s);
  c.pos = pos;
  c.cursor = cursor.get();
  if (cursor) feed(cursor);
  send(c);
  // The old cursor is swapped out after the Seek is sent and retired under that command's number,
  // so it outlives the mixer's last read from it.
  if (cursor) {
    unfeed(s->cursor);
    retire(s->cursor, seq_);
    s->cursor = cursor;
  }
  s->pos_seq = seq_;
  s->pending_pos = pos;
}

Sound Audio::sound_of(Voice voice) {
  VoiceSlot* s = slot_of(voice);
  return s ? Sound{s->sound} : Sound{};
}

void Audio::set_master_paused(bool paused) {
  if (paused == master_paused_) return;
  master_paused_ = paused;
  Command c;
  c.op = Op::MasterPause;
  // MasterPause has no field of its own for the state; the loop flag carries it.
  c.loop = paused;
  send(c);
}

// ---------------------------------------------------------------- groups

Group Audio::create_group(bool loop) {
  Group g{next_group_++};
  groups_[g.id].loop = loop;
  return g;
}

int Audio::group_add(Group group, Sound sound) {
  auto it = groups_.find(group.id);
  auto data = data_of(sound);
  if (it == groups_.end() || !data) return -1;
  GroupEntry& g = it->second;
  if (static_cast<int>(g.tracks.size()) >= Mixer::kMaxGroupTracks) {
    eng::log_line("audio: a group holds at most " + std::to_string(Mixer::kMaxGroupTracks) + " tracks");
    return -1;
  }
  // The group shares ownership of the data, so the track outlives an unload() of its sound. tracks
  // and gains grow together, and the returned index addresses both.
  g.tracks.push_back(std::move(data));
  g.gains.push_back(1.0f);
  return static_cast<int>(g.tracks.size()) - 1;
}

// Does nothing for a group at rest, so callers need not check. The tracks stay in the group for
// the next group_play(); the cursors belong to one playback and are dropped.
void Audio::stop_group_entry(GroupEntry& g, bool record) {
  if (!g.playing) return;
  if (record)
    for (auto& t : g.tracks) eng::records::sound_stopped(t->name);
  Command c;
  c.op = Op::GroupStop;
  c.slot = g.slot;
  c.gen = g.gen;
  send(c);
  for (auto& cur : g.cursors) {
    unfeed(cur);
    retire(cur, seq_);
  }
  // Track data may be unloaded meanwhile; the mixer read it until this stop.
  for (auto& t : g.tracks) retire(t, seq_);
  g.cursors.clear();
  group_slot_owner_[g.slot] = 0;
  g.playing = false;
}

bool Audio::group_play(Group group) {
  service();
  auto it = groups_.find(group.id);
  if (it == groups_.end()) return false;
  GroupEntry& g = it->second;
  // Stopping first returns the group's own slot, so restarting a running group finds a free one
  // even when the others are taken.
  stop_group_entry(g, true);
  if (g.tracks.empty()) return false;
  // Group ids start at 1, which lets 0 mark a free slot.
  auto free_slot = std::find(group_slot_owner_.begin(), group_slot_owner_.end(), 0u);
  if (free_slot == group_slot_owner_.end()) {
    eng::log_line("audio: every group slot is busy");
    return false;
  }
  g.slot = static_cast<uint32_t>(free_slot - group_slot_owner_.begin());
  // This is the number the next command will get. Each start sends at least one command, so a
  // restart gets a different generation and late notices from the previous playback do not match.
  g.gen = static_cast<uint32_t>(seq_ + 1);
  // The longest track sets the loop length. With tracks of 48000 and 72000 frames both wrap at
  // 72000, and the first is silent for its last 24000.
  int64_t length = 0;
  for (auto& t : g.tracks) length = std::max(length, t->frames);
  for (size_t i = 0; i < g.tracks.size(); ++i) {
    const SoundData& t = *g.tracks[i];
    std::shared_ptr<StreamCursor> cursor;
    if (t.stream) {
      // The cursor takes the group's length, not the track's, so a shorter streamed track wraps
      // together with the rest.
      cursor = StreamCursor::open(*t.stream, 0, length, g.loop);
      if (!cursor) continue;  // that track stays silent; the others play
      g.cursors.push_back(cursor);
      feed(cursor);
    }
    Command c;
    c.op = Op::GroupTrack;
    c.slot = g.slot;
    c.gen = g.gen;
    c.track = static_cast<int>(i);
    c.samples = t.samples.empty() ? nullptr : t.samples.data();
    c.cursor = cursor.get();
    c.channels = t.channels;
    c.length = t.frames;
    c.gain = g.gains[i];
    send(c);
  }
  // Only this last command sets the group running, so every track starts in the same block.
  Command start;
  start.op = Op::GroupStart;
  start.slot = g.slot;
  start.gen = g.gen;
  start.length = length;
  start.loop = g.loop;
  send(start);
  g.start_seq = seq_;
  g.playing = true;
  *free_slot = group.id;
  for (auto& t : g.tracks) eng::records::sound_played(t->name, g.loop);
  return true;
}

void Audio::group_stop(Group group) {
  service();
  auto it = groups_.find(group.id);
  if (it != groups_.end()) stop_group_entry(it->second, true);
}

void Audio::group_set_gain(Group group, int track, float gain) {
  service();
  auto it = groups_.find(group.id);
  if (it == groups_.end() || track < 0 || track >= static_cast<int>(it->second.gains.size()) ||
      !std::isfinite(gain))
    return;
  GroupEntry& g = it->second;
  // The gain is stored even when the group is at rest, and group_play() sends it with the track. A
  // running group also gets a command right away.
  g.gains[static_cast<size_t>(track)] = std::max(0.0f, gain);
  if (!g.playing) return;
  Command c;
  c.op = Op::GroupGain;
  c.slot = g.slot;
  c.gen = g.gen;
  c.track = track;
  c.gain = g.gains[static_cast<size_t>(track)];
  send(c);
}

bool Audio::group_is_playing(Group group) {
  service();
  auto it = groups_.find(group.id);
  return it != groups_.end() && it->second.playing;
}

double Audio::group_position(Group group) {
  service();
  auto it = groups_.find(group.id);
  if (it == groups_.end() || !it->second.playing) return 0.0;
  const GroupEntry& g = it->second;
  // The GroupStart has not been applied yet, so the mixer's position for this slot would not
  // belong to this playback.
  if (mixer_.group_seq(g.slot) < g.start_seq) return 0.0;
  return static_cast<double>(mixer_.group_position(g.slot)) / kRate;
}

int Audio::group_tracks(Group group) const {
  auto it = groups_.find(group.id);
  return it == groups_.end() ? 0 : static_cast<int>(it->second.tracks.size());
}

void Audio::destroy_group(Group group) {
  service();
  auto it = groups_.find(group.id);
  if (it == groups_.end()) return;
  stop_group_entry(it->second, true);
  groups_.erase(it);
}

void Audio::render_pulled(float* stereo, int frames) {
  // Cursors are topped up before the block is mixed from them, and service() afterwards picks up
  // what ended in it.
  fill_all();
  device_callback(this, reinterpret_cast<uint8_t*>(stereo), frames * static_cast<int>(2 * sizeof(float)));
  service();
}

// ---------------------------------------------------------------- headless

void Audio::advance_headless() {
  advance_frames(kFramesPerGameFrame);
}

void Audio::advance_frames(int64_t frames) {
  // With a device open its callback drives the mixer, and mixing here too would take frames away
  // from the output.
  if (device_) {
    eng::log_line("audio: headless advance ignored while the device plays");
    return;
  }
  constexpr int64_t kChunk = 1024;
  scratch_.resize(2 * kChunk);
  while (frames > 0) {
    // Works in blocks of at most 1024 frames, refilling the cursors before each: 2500 frames
    // become 1024, 1024 and 452. Zero or negative counts mix nothing.
    int n = static_cast<int>(std::min(frames, kChunk));
    fill_all();
    mixer_.mix(scratch_.data(), n);
    if (capture_on_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.begin() + 2 * n);
    frames -= n;
  }
  service();
}

void Audio::set_capture(bool on) {
  capture_on_ = on;
  // Turning capture off discards frames not yet taken; turning it on keeps those already there.
  if (!on) capture_.clear();
}

std::vector<float> Audio::take_capture() {
  // Hands over the frames and leaves an empty buffer, so capturing goes on and the next call
  // returns just what came later.
  return std::exchange(capture_, {});
}

}  // namespace eng::audio
