/*
 * Turns resource names and file paths into playing sounds on the shared audio engine. Opened
 * streams are kept in two maps, one keyed by the caller's name and one by language file path, and
 * an entry is checked for validity before it is played again. Phrases and language files also
 * leave a record in global.cur_music, which the cur_music functions read later to query or stop
 * them. Looping files are handed to file_player entities in the world instead.
 */
#include "audio/playback.h"

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "audio/file_player.h"
#include "audio/wav.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace {
std::map<std::string, Stream> named_sounds;
// Language files are decoded once per path; a keypad press plays the same phrase many times.
std::map<std::string, Stream> language_files;

Stream builtin(const std::string& name) {
  return builtin_sound(name);
}

void play_ogg(const std::string& path) {
  auto where = game::files::resolve(path);
  if (where.empty()) return;
  // The reference points into the map, so assigning to it fills the cache. A failed load leaves an
  // empty entry, which the next call tries to load again.
  auto& stream = language_files[path];
  if (!stream || !game::audio().valid(stream)) stream = game::audio().load_file(where, path);
  if (!stream) return;
  global.cur_music = {game::audio().play(stream, 1, false), ""};
}

void play_wav(const std::string& path) {
  auto& stream = language_files[path];
  if (!stream || !game::audio().valid(stream)) {
    auto bytes = game::files::read_bytes(path);
    if (!bytes) return;
    auto wav = read_wav(*bytes);
    if (!wav) {
      eng::log_line("play_file: " + path + " holds no playable WAV data");
      return;
    }
    if (wav->truncated)
      eng::log_line("play_file: " + path + " declares " + std::to_string(wav->declared) +
                    " data bytes but ends earlier; playing what is there");
    std::vector<std::byte> pcm(wav->samples.size() * 2);
    for (std::size_t i = 0; i < wav->samples.size(); ++i) {
      // Samples go out low byte first: -2 becomes 0xFFFE and is stored as FE, FF. Converting to
      // unsigned before the shift keeps sign bits out of the high byte.
      auto v = static_cast<std::uint16_t>(wav->samples[i]);
      pcm[2 * i] = static_cast<std::byte>(v & 0xFF);
      pcm[2 * i + 1] = static_cast<std::byte>(v >> 8);
    }
    stream = game::audio().load_pcm16(pcm, wav->rate, path);
  }
  if (!stream) return;
  global.cur_music = {game::audio().play(stream, 1, false), ""};
}
}  // namespace

Stream builtin_sound(const std::string& name) {
  Stream s = game::audio().load_builtin(name);
  if (!s) eng::records::asset_miss("sound", name);
  return s;
}

double builtin_length(const std::string& name) {
  Stream s = builtin_sound(name);
  return s ? game::audio().length(s) : 0;
}

Playback play_builtin(const std::string& name, bool loop) {
  Stream s = builtin_sound(name);
  return s ? game::audio().play(s, 1, loop) : Playback{};
}

bool builtin_playing(const std::string& name) {
  Stream s = builtin_sound(name);
  return s && game::audio().is_playing(s);
}

Playback snd(const std::string& name) {
  Stream s = builtin(name);
  return s ? game::audio().play(s, 1, false) : Playback{};
}

void audio_play_soun(const std::string& resource, int priority, bool loop) {
  std::string name = resource;
  // Outside "en" this one phrase gets a trailing space, which ends up in the file name: with "de"
  // the path tried first is "de/tablet_sport_hamster_fitball .wav".
  if (global.current_mod != "en" && name == "en_tablet_sport_hamster_fitball") name += ' ';
  // Only the underscore at index 2 is tested, so "en_cat" is cut to the phrase "cat". Priority and
  // loop are not passed on along this branch.
  if (name.size() >= 3 && name[2] == '_') {
    play_color_sound(name.substr(3));
    return;
  }
  Stream s = builtin(name);
  if (!s) return;
  global.cur_music = {game::audio().play(s, priority, loop), ""};
}

void play_color_sound(const std::string& phrase) {
  const auto& lang = global.current_mod;
  if (lang == "en" || lang == "EN") {
    std::string name = lang + "_" + phrase;
    if (Stream s = builtin(name)) {
      game::audio().play(s, 1, false);
      // The name is recorded instead of the voice, so cur_music_playing and cur_music_stop act on
      // the whole built-in sound, not on a single playback.
      global.cur_music = {{}, name};
    }
    return;
  }
  std::string path = lang + "/" + phrase + ".wav";
  // The .ogg path is not checked here. If that file is missing too, play_ogg returns early and
  // cur_music keeps its previous value.
  if (!game::files::exists(path)) path = lang + "/" + phrase + ".ogg";
  play_file(path);
}

// The first folder holding the file wins, with the language folder ahead of the shared ones.
// Unless forced, a name with a valid stream returns at once without looking at the file argument,
// so it keeps its old recording even after current_mod changes.
Stream ads_load_stream_u(const std::string& name, const std::string& file, bool force) {
  if (!force) {
    auto it = named_sounds.find(name);
    if (it != named_sounds.end() && game::audio().valid(it->second)) return it->second;
  }
  const std::array<std::string, 8> folders{"game_sounds/" + global.current_mod + "/",
                                           "game_sounds/",
                                           "game_sounds/other/",
                                           "game_sounds/hamster_runner/",
                                           "game_sounds/postcards/",
                                           "game_sounds/dance/",
                                           "game_sounds/songs/",
                                           "game_sounds/hamster_gym/"};
  std::string path, where;
  for (auto& f : folders) {
    where = game::files::resolve(f + file);
    if (!where.empty()) {
      path = f + file;
      break;
    }
  }
  if (where.empty()) {
    eng::records::asset_miss("sound", file);
    return {};
  }
  Stream s;
  for (int attempt = 0; attempt < 4 && !s; ++attempt) s = game::audio().load_file(where, path);
  if (!s) {
    eng::log_line("ads_load_stream_u: cannot open " + path);
    return {};
  }
  // The old stream is released only after the new one has opened, so a failed forced reload leaves
  // the name playable. The comparison covers load_file handing back the same stream, which would
  // otherwise be unloaded just before being stored.
  if (auto old = named_sounds.find(name); old != named_sounds.end() && old->second != s)
    game::audio().unload(old->second);
  named_sounds[name] = s;
  return s;
}

Playback play_sound(const std::string& name, int priority, bool loop) {
  auto it = named_sounds.find(name);
  if (it == named_sounds.end() || !game::audio().valid(it->second)) return {};
  return game::audio().play(it->second, priority, loop);
}

Playback n_stack_sound(const std::string& name, bool /*voice*/, bool loop) {
  if (named_sounds.count(name)) {
    // A sound still playing is not layered over itself; the caller gets an empty voice, the same
    // result as a failed start.
    if (named_sound_playing(name)) return {};
    return play_sound(name, 10, loop);
  }
  ads_load_stream_u(name, name + ".ogg");
  return play_sound(name, 10, loop);
}

bool named_sound_playing(const std::string& name) {
  auto it = named_sounds.find(name);
  return it != named_sounds.end() && game::audio().is_playing(it->second);
}

void stop_snd(const std::string& name) {
  auto it = named_sounds.find(name);
  if (it != named_sounds.end() && game::audio().is_playing(it->second)) game::audio().stop_sound(it->second);
}

void set_sound_gain(Playback playback, double gain) {
  if (game::audio().is_playing(playback)) game::audio().set_gain(playback, static_cast<float>(gain));
}

Playback audio_play_file(const std::string& path, bool loop, bool restart, double volume) {
  if (!game::files::exists(path)) return {};
  file_player* found = nullptr;
  // There is one player per path, found by comparing file names. When it exists and restart is
  // false, the call only resumes a paused voice or leaves it as it is, and the given loop and
  // volume have no effect.
  game::world().each<file_player>([&](file_player& p) {
    if (!found && p.file == path) found = &p;
  });
  if (found) {
    if (restart) {
      game::audio().stop(found->handler);
      found->handler = game::audio().play(found->stream, 1, false);
      found->loop = loop;
    } else if (game::audio().is_paused(found->handler)) {
      game::audio().resume(found->handler);
    }
    return found->handler;
  }
  Stream stream = game::audio().load_file(game::files::resolve(path), path);
  if (!stream) return {};
  auto& p = game::world().create<file_player>(-100, -100);
  p.file = path;
  p.loop = loop;
  p.stream = stream;
  p.vol = volume;
  // Started unlooped even when loop is set, because file_player::on_step begins each further pass
  // itself.
  p.handler = game::audio().play(stream, 1, false);
  game::audio().set_gain(p.handler, static_cast<float>(volume));
  return p.handler;
}

void audio_stop_all2() {
  game::audio().stop_all();
  // The players must go as well: a looping one left alive would find its stream silent on its next
  // step and start it again.
  game::world().destroy_all<file_player>();
}

std::string get_ext(std::string_view path) {
  // Takes the last three characters without looking for a dot: "cat.ogg" gives "ogg", while "ab"
  // comes back whole. play_file compares the result case-sensitively, so "WAV" plays nothing.
  return std::string(path.size() <= 3 ? path : path.substr(path.size() - 3));
}

void play_file(const std::string& path) {
  auto ext = get_ext(path);
  if (ext == "wav") {
    play_wav(path);
  } else if (ext == "ogg") {
    play_ogg(path);
  }
}

bool cur_music_playing() {
  auto& m = global.cur_music;
  if (!m.builtin.empty()) {
    // Asks the audio engine directly instead of through builtin_sound, so repeated queries record
    // no asset miss.
    Stream s = game::audio().load_builtin(m.builtin);
    return s && game::audio().is_playing(s);
  }
  return game::audio().is_playing(m.playback);
}

void cur_music_stop() {
  auto& m = global.cur_music;
  if (!m.builtin.empty()) {
    if (Stream s = game::audio().load_builtin(m.builtin)) game::audio().stop_sound(s);
    return;
  }
  game::audio().stop(m.playback);
}

std::string get_name_action_snd(int action) {
  static const std::array<const char*, 16> kActions{
      "skipping_rope",    "barbell", "crossfit_box", "hoop", "press_roller", "roller", "weight",  "dumbbells",
      "gymnastic_ribbon", "jumpers", "karemat",      "ball", "kick_scooter", "skate",  "fitball", "expander"};
  // Actions 0 to 15 map to names, "skipping_rope" to "expander"; anything outside that range gives
  // an empty string.
  return action >= 0 && action < 16 ? kActions[static_cast<std::size_t>(action)] : "";
}

void reset_playback() {
  named_sounds.clear();
  language_files.clear();
}
