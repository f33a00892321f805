// Speech through the espeak-ng library. The library keeps global state, so one Speaker at a time,
// used from one thread.
#pragma once

#include <string>
#include <vector>

#include "tools/sound/languages.h"

namespace snd {

class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  int rate() const { return rate_; }
  // Mono float samples at rate(); throws std::runtime_error when the voice is missing.
  std::vector<float> say(const Language& language, const std::string& text);

 private:
  int rate_ = 22050;
};

}  // namespace snd
