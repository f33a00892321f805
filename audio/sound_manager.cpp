/*
 * Resolves a name to an .ogg file along an ordered list of folders, opens it once per cache and
 * plays that stream. Stopping also unloads the stream and drops its entry, so the next play
 * searches the folders again and picks up the language current at that moment. Names marked
 * persistent are passed over by unforced stops and stay open.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

std::vector<std::string> SoundManager::search_path(const std::string& current_mod) {
  return {current_mod + "/",
          "game_sounds/",
          "game_sounds/dialer_btns/",
          "game_sounds/language_download_error/",
          "game_sounds/accord_btns/",
          "game_sounds/live_coloring/",
          "game_sounds/live_coloring/anim_snds/",
          "game_sounds/accord_btns/",
          "game_sounds/acccord_pentatonika/",
          "game_sounds/draw_neon/",
          "game_sounds/inter_splash/",
          "game_sounds/quartet_vfx/"};
}

void SoundManager::_init() {
  // With all set and no scene list, the click stays cached through the _stop_all that music_new
  // calls at scene end.
  persistent_sound_map["snd_click"] = Persistence{true, {}};
}

SoundManager::Stream SoundManager::load_file_snd(const std::string& name, bool is_voice) {
  // A name can have an entry in each cache, which is why _stop and _is_playing look through both.
  auto& cache = is_voice ? streams_voices : streams_sounds;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  for (auto& prefix : search_path(global.current_mod)) {
    std::string path = prefix + name + ".ogg";
    eng::log_line("sound manager tries " + path);
    auto where = game::files::resolve(path);
    if (where.empty()) continue;
    Stream stream = game::audio().load_file(where, path);
    // A file that is found but cannot be opened ends the search, and later folders are not tried.
    // Nothing is cached, so the next call starts over.
    if (!stream) {
      eng::log_line("CANT CREATE STREAM " + name + " " + path);
      return {};
    }
    cache[name] = stream;
    return stream;
  }
  eng::log_line("CANT FIND FILE " + name);
  eng::records::asset_miss("sound", name);
  return {};
}

SoundManager::Playback SoundManager::play_file_snd(const std::string& name, bool is_voice, bool loop,
                                                   bool force) {
  Stream stream = load_file_snd(name, is_voice);
  if (!stream) return {};
  // The caller gets an empty playback here, not the one already running, so it has no handle to
  // adjust or stop.
  if (!force && game::audio().is_playing(stream)) return {};
  return game::audio().play(stream, 10, loop);
}

bool SoundManager::persistent(const std::string& name) const {
  auto it = persistent_sound_map.find(name);
  if (it == persistent_sound_map.end()) return false;
  if (it->second.all) return true;
  auto& scenes = it->second.scenes;
  // The scene is compared at the time of the stop, not the one in which the sound was started.
  return std::find(scenes.begin(), scenes.end(), game::world().scene_name()) != scenes.end();
}

void SoundManager::_stop(const std::vector<std::string>& names, bool force) {
  for (auto* cache : {&streams_voices, &streams_sounds}) {
    for (auto& name : names) {
      auto it = cache->find(name);
      if (it == cache->end()) continue;
      if (!force && persistent(name)) continue;
      // Releasing the stream stops its playbacks too; the next play opens the file again.
      if (game::audio().is_playing(it->second)) game::audio().stop_sound(it->second);
      game::audio().unload(it->second);
      // Erasing is possible here because the loop walks the list of names, not the cache itself.
      cache->erase(it);
    }
  }
}

// Gives _stop a copy of the keys, since it removes entries from the cache while it works through
// them.
std::vector<std::string> SoundManager::cached_names(const std::map<std::string, Stream>& cache) const {
  std::vector<std::string> names;
  for (auto& [name, stream] : cache) names.push_back(name);
  return names;
}

void SoundManager::_stop_voice() {
  _stop(cached_names(streams_voices));
}
void SoundManager::_stop_sound() {
  _stop(cached_names(streams_sounds));
}
void SoundManager::_stop_all() {
  _stop_voice();
  _stop_sound();
}

bool SoundManager::_is_playing(const std::string& name) {
  for (auto* cache : {&streams_voices, &streams_sounds}) {
    auto it = cache->find(name);
    if (it != cache->end() && game::audio().is_playing(it->second)) return true;
  }
  return false;
}
