#pragma once
// The page around the web build (web/dindolo_lib.js): what the program tells it, and what it asks of it.
// Only the browser backends (files ending in _web.cpp) include this.
#include <string>

extern "C" {
void dindolo_js_record(const char* channel, const char* json);
void dindolo_js_frame_done(double frame, double milliseconds);
void dindolo_js_press_applied(double frame);
void dindolo_js_run_started();
void dindolo_js_run_ended();
void dindolo_js_message(const char* title, const char* text);
int dindolo_js_open_url(const char* url);
void dindolo_js_sync_save();
int dindolo_js_audio_start(int frames_per_pull);
void dindolo_js_audio_stop();
}

namespace eng::web_page {

inline void record(const char* channel, const std::string& json) {
  dindolo_js_record(channel, json.c_str());
}
inline void frame_done(long frame, double ms) {
  dindolo_js_frame_done(static_cast<double>(frame), ms);
}
inline void press_applied(long frame) {
  dindolo_js_press_applied(static_cast<double>(frame));
}
inline void run_started() {
  dindolo_js_run_started();
}
inline void run_ended() {
  dindolo_js_run_ended();
}

}  // namespace eng::web_page
