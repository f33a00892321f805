#pragma once
// Remote configuration: numbers by key, with defaults given as "key;value;key;value", values kept from
// the last fetch, and a fetch from a JSON file or URL. A finished fetch posts the AsyncKind::Extension
// event {"id":"remote_config","fetch":1,"keys":[the keys the fetch brought]} (fetch 0 when it failed;
// the previous values then stay).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/events.h"
#include "engine/services/http.h"

namespace eng::services {

// "a;1;b;2" -> {a: "1", b: "2"}; a key without a value is dropped.
std::map<std::string, std::string> parse_config_defaults(const std::string& text);
// The number a configuration value stands for: JSON numbers, booleans and numeric texts.
std::optional<double> config_number(const nlohmann::json& value);

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  // Sets the defaults and starts a fetch.
  virtual void init(const std::string& defaults) = 0;
  // The fetched value, else the stored one, else the default; nothing when none is a number.
  virtual std::optional<double> number(const std::string& key) const = 0;
  virtual void poll() = 0;
};

class DesktopRemoteConfig final : public RemoteConfig {
 public:
  // source: a JSON file path or an http(s)/file URL of one; "" means there is nothing to fetch from.
  DesktopRemoteConfig(std::filesystem::path save_root, std::string source, Downloader& http,
                      EventQueue& events);
  ~DesktopRemoteConfig() override;
  void init(const std::string& defaults) override;
  std::optional<double> number(const std::string& key) const override;
  void poll() override;

 private:
  void fetched(const std::optional<std::string>& text, const std::string& why);

  std::filesystem::path save_root_;
  std::string source_;
  Downloader& http_;
  EventQueue& events_;
  std::map<std::string, std::string> defaults_;
  nlohmann::json values_ = nlohmann::json::object();
  bool read_file_pending_ = false;
  int request_ = -1;
};

class RecordingRemoteConfig final : public RemoteConfig {
 public:
  explicit RecordingRemoteConfig(EventQueue& events) : events_(events) {}
  void init(const std::string& defaults) override;
  std::optional<double> number(const std::string& key) const override;
  void poll() override {}
  // Completes a fetch with these values, as the desktop backend would.
  void complete_fetch(const nlohmann::json& values);

  std::vector<std::string> inits;
  nlohmann::json values = nlohmann::json::object();

 private:
  EventQueue& events_;
  std::map<std::string, std::string> defaults_;
};

}  // namespace eng::services
