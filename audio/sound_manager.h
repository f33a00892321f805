#pragma once
// The sound manager: plays sound files by name from the sound tree, one open stream per name in two
// caches (voices and effects), and stops them by name or all at once. The current language's folder
// is searched first, so a voice pack overrides any shared sound of the same name.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

class SoundManager {
 public:
  using Stream = eng::audio::Sound;
  using Playback = eng::audio::Voice;

  // Where a name is looked for, in order; the language folder comes first.
  static std::vector<std::string> search_path(const std::string& current_mod);

  // Starts a playback at priority 10. Unforced, a name that still plays is not started again.
  Playback play_file_snd(const std::string& name, bool is_voice = false, bool loop = false,
                         bool force = false);
  Stream load_file_snd(const std::string& name, bool is_voice);
  void _stop(const std::vector<std::string>& names, bool force = false);
  void _stop_voice();
  void _stop_sound();
  void _stop_all();
  bool _is_playing(const std::string& name);
  void _init();

  // A name survives unforced stops everywhere ("all") or only in the listed scenes.
  struct Persistence {
    bool all = false;
    std::vector<std::string> scenes;
  };

  std::map<std::string, Stream> streams_voices;
  std::map<std::string, Stream> streams_sounds;
  std::map<std::string, Persistence> persistent_sound_map;

 private:
  bool persistent(const std::string& name) const;
  std::vector<std::string> cached_names(const std::map<std::string, Stream>& cache) const;
};
