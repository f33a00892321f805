/*
 * Brings the remote random_mod value into global.random_mode. Creation sets 0, registers the
 * default and starts a timer; the timer then takes whatever value is available. A later fetch
 * event can overwrite it, and only that path reports the value to analytics.
 */
#include "core/remote_config.h"

#include <algorithm>
#include <exception>

#include "core/analytics.h"
#include "core/global.h"
#include "core/platform.h"
#include "engine/app/kinds.h"
#include "engine/io/log.h"

DINDOLO_KIND(remote_config, "remote_config");

void remote_config::on_create() {
  global.random_mode = 0;
  game::remote_config_init("random_mod;0");
  set_timer(4, 1);
}

void remote_config::on_timer(int n) {
  if (n != 4) return;
  // With no service bound or no value known, the mode falls back to 0.
  global.random_mode = game::remote_config_number("random_mod").value_or(0);
  eng::log_line("random_mod = " + num_text(global.random_mode));
}

void remote_config::on_async(const eng::AsyncEvent& ev) {
  try {
    const auto& d = ev.data;
    // The object test comes first because value() throws on other JSON types; an id that is not a
    // string also throws and ends in the catch below.
    if (!d.is_object() || d.value("id", "") != "remote_config") return;
    auto fetch = d.find("fetch");
    // A missing fetch field or a numeric 0 leaves the current mode untouched.
    if (fetch == d.end() || (fetch->is_number() && fetch->get<double>() == 0)) return;
    // Only a value the fetch brought is reported: the default alone was never received.
    auto keys = d.find("keys");
    // The filter applies only when keys is an array; without one the value is still looked up.
    if (keys != d.end() && keys->is_array() &&
        std::find(keys->begin(), keys->end(), nlohmann::json("random_mod")) == keys->end())
      return;
    auto value = game::remote_config_number("random_mod");
    if (!value) return;
    global.random_mode = *value;
    send_event("Received_remote", "random_mod", *value);
  } catch (const std::exception& e) {
    eng::log_line(std::string("remote_config event: ") + e.what());
  }
}
