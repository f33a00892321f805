#pragma once
// The voice recorder's recordings (the answering-machine greeting "1.dat"). The game plays a recording
// through engine/audio by its path; this service says whether one is there and how long it lasts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng::services {

// The length in seconds of a complete WAV (PCM or float) or Ogg Vorbis file, sniffed from its bytes;
// nothing for anything else, a truncated file included.
std::optional<double> sound_length_seconds(std::string_view bytes);

class VoiceRecorder {
 public:
  virtual ~VoiceRecorder() = default;
  virtual bool available(const std::string& name) = 0;
  virtual std::optional<double> length_seconds(const std::string& name) = 0;
  // Where the recording lies, for the audio player; "" when the name is not a plain file name.
  virtual std::filesystem::path path(const std::string& name) const = 0;
};

// Recordings live in the save area.
class DesktopVoiceRecorder final : public VoiceRecorder {
 public:
  explicit DesktopVoiceRecorder(std::filesystem::path save_root) : save_root_(std::move(save_root)) {}
  bool available(const std::string& name) override { return length_seconds(name).has_value(); }
  std::optional<double> length_seconds(const std::string& name) override;
  std::filesystem::path path(const std::string& name) const override;

 private:
  std::filesystem::path save_root_;
};

class RecordingVoiceRecorder final : public VoiceRecorder {
 public:
  bool available(const std::string& name) override;
  std::optional<double> length_seconds(const std::string& name) override;
  std::filesystem::path path(const std::string& name) const override { return name; }
  std::map<std::string, double> lengths;  // recordings the test says exist
  int queries = 0;
};

}  // namespace eng::services
