#pragma once
// Every platform service in one place, as the frame loop wires them: the desktop backends for a run,
// the recording backends for tests. The loop calls poll() once per frame and drains `events` in its
// asynchronous phase.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/analytics.h"
#include "engine/services/device.h"
#include "engine/services/events.h"
#include "engine/services/http.h"
#include "engine/services/local_time.h"
#include "engine/services/network.h"
#include "engine/services/notifications.h"
#include "engine/services/remote_config.h"
#include "engine/services/text_image.h"
#include "engine/services/voice_packs.h"
#include "engine/services/voice_recorder.h"

namespace eng::services {

// The run's options that reach the services (--pack-source, --network, --device-language, --platform,
// --build-config, --remote-config) and the settings behind the links and the analytics endpoint.
struct ServiceOptions {
  std::filesystem::path save_root;
  std::string pack_source;  // "" = file:// of the built packs
  bool network = true;
  std::string remote_config;  // a JSON file or URL; "" = nothing to fetch
  Device::Settings device;
  AnalyticsEndpoint analytics;
  HttpTimeouts timeouts;
  bool desktop_popups = true;  // delivered reminders also shown through notify-send
  bool open_links = true;      // false: links are logged as "open link: <url>", never opened
  // Headless runs: downloads move on by a fixed amount a frame and every worker's result (unpacking,
  // the reachability probe) is awaited, so each result reaches the game on a frame that follows from
  // the run's inputs alone.
  bool deterministic = false;
};

// What a deterministic run's downloads let through a frame (about 1.9 MiB a second).
inline constexpr long long kPacedBytesPerFrame = 32 * 1024;

std::string default_pack_source();

struct Services {
  EventQueue events;
  NetworkSwitch network;
  std::unique_ptr<Http> http;
  std::unique_ptr<VoicePacks> voice_packs;
  std::unique_ptr<RemoteConfig> remote_config;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<Notifications> notifications;
  std::unique_ptr<VoiceRecorder> recorder;
  std::unique_ptr<Device> device;
  std::unique_ptr<TextRenderer> text;

  // `now` is the game's clock (simulated in headless runs); reminders fall due against it.
  void poll(const LocalTime& now);
  void set_network(bool on) { network.set_online(on); }

  // Members go in reverse order, so the services that download through http are gone before it.
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
};

std::unique_ptr<Services> make_desktop_services(const ServiceOptions& options);
// The real backends around a platform's downloader and text renderer (services_desktop.cpp and
// services_web.cpp give theirs).
using DownloaderMaker = std::function<std::unique_ptr<Downloader>(Services&)>;
std::unique_ptr<Services> assemble_services(const ServiceOptions& options, const DownloaderMaker& make_http,
                                            std::unique_ptr<TextRenderer> text);
// The backends of this build: the desktop's, or the browser's (services_web.cpp).
std::unique_ptr<Services> make_platform_services(const ServiceOptions& options);

// The recording backends, with typed access for the test that drives them.
struct RecordingServices : Services {
  RecordingHttp& recording_http() { return static_cast<RecordingHttp&>(*http); }
  RecordingVoicePacks& recording_packs() { return static_cast<RecordingVoicePacks&>(*voice_packs); }
  RecordingRemoteConfig& recording_config() { return static_cast<RecordingRemoteConfig&>(*remote_config); }
  RecordingAnalytics& recording_analytics() { return static_cast<RecordingAnalytics&>(*analytics); }
  RecordingNotifications& recording_notifications() {
    return static_cast<RecordingNotifications&>(*notifications);
  }
  RecordingVoiceRecorder& recording_recorder() { return static_cast<RecordingVoiceRecorder&>(*recorder); }
  RecordingDevice& recording_device() { return static_cast<RecordingDevice&>(*device); }
  RecordingTextRenderer& recording_text() { return static_cast<RecordingTextRenderer&>(*text); }
};

std::unique_ptr<RecordingServices> make_recording_services(Device::Settings device = {});

}  // namespace eng::services
