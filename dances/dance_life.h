#pragma once
// The course every dance follows: a spoken intro, the music with its synchronised dancers, spent-time
// reports, and one ending that returns to the phone. These are the pieces the dances share.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/entity.h"
#include "engine/audio/audio.h"

// Speaks "en_<phrase>" in the current language and gives the frames until it is over: at least one,
// so a phrase missing from the voice pack never holds a dance back.
int play_intro_voice(const std::string& phrase);
// Length in seconds of what a playback plays; 0 for none.
double sound_length(eng::audio::Voice voice);
// A built-in sound by resource name, once; the playback is the dance's music.
eng::audio::Voice play_dance_music(const std::string& builtin);
// Every sound of the dance stops, file players included.
void stop_dance_sounds();
// The scene's background entity shows the frog meadow at 1.5 times its size.
void show_frog_background();
void show_background(const std::string& name, const std::string& path, double scale, double xorigin = -1,
                     double yorigin = -1);
// The end of a dance that reports its completion: the first call stops every sound, sends the
// completion pair and goes home; later ones (several dancers ending in one frame) do nothing.
bool complete_dance(bool& ended, const std::string& tag);
// A dance whose skeleton or dance animation is missing goes back to the phone 80 frames later.
void leave_dance_later(const std::string& why);

// Spent-time reports: a session event with the whole seconds at each listed mark.
class SpentTime {
 public:
  SpentTime(std::string name, std::initializer_list<int> marks) : name_(std::move(name)), marks_(marks) {}
  // A different name for the first mark (the monkey's first report).
  SpentTime& first_named(std::string name) {
    first_name_ = std::move(name);
    return *this;
  }
  void restart() { frames_ = 0; }
  void tick();
  long frames() const { return frames_; }

 private:
  std::string name_, first_name_;
  std::vector<int> marks_;
  long frames_ = 0;
};

inline constexpr std::initializer_list<int> kDanceMarks{10, 20, 30, 40, 50, 90, 120, 180, 240, 300, 1000};

// The entity that takes a stuck dance home.
class dance_exit : public eng::Entity {
 public:
  void on_timer(int n) override;
};
