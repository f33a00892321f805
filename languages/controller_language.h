#pragma once
// The language screen's controller: decides at entry whether to take, fetch or list, lays out the flag
// buttons, runs a download with its progress bar and handles the service's answers.
//   user event 0: show the list   1: download language_to_load   2: take it   3: failure
#include <string>
#include <vector>

#include "engine/app/entity.h"

// Answers the core's questions about the language screen (core/seams.h); the start-up wiring calls it.
void install_language_seams();

// The bar's shown fraction: it starts a little ahead, creeps forward while the real progress lags, and
// stops creeping at 90 per cent.
struct ShownProgress {
  double begin_fill_prog = 0.1;
  double fake_dl = 0;
  int timer_for_jerf = eng::kFps;

  // One frame at the real fraction `real` (0..1); returns the fill width in pixels (of `full`).
  // `step` is one of 0.05 .. 0.1, asked for only when the shown fraction takes a step.
  template <class Step>
  double advance(double real, double full, Step&& step);
};

class controller_language : public eng::Entity {
 public:
  bool loading = false;
  double pr_max = 0, pr_cur = 0;
  double dl_prog = 0;
  ShownProgress shown;
  bool is_network_connected = false;
  std::string locale;
  std::vector<std::string> list;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_async(const eng::AsyncEvent& e) override;
  void on_draw() override;
  void on_scene_end() override;

  // A back press during a download: stop it and show the list again.
  void cancel_download();

 private:
  void show_list();
  void download();
  void take();
  void fail();
  double fill_width_ = -1;  // -1: nothing to draw this frame
  bool renewing_ = false;   // entered to fetch a vanished pack again
};

template <class Step>
double ShownProgress::advance(double real, double full, Step&& step) {
  if (fake_dl == 0) fake_dl = begin_fill_prog;
  auto creep = [&] {
    if (timer_for_jerf-- <= 0) {
      timer_for_jerf = eng::kFps;
      fake_dl += step();
    }
  };
  if (real > fake_dl) {
    fake_dl = real;
    double width = fake_dl * full;
    creep();
    return width;
  }
  if (fake_dl >= 0.9) return fake_dl * full + real * 0.1;
  double width = fake_dl * full;
  creep();
  return width;
}
