#pragma once
// The animal band of mode 6. Keys 1 to 9 switch the nine layers of the current song on and off; the
// ten tracks (a silent shared one and the nine layers) run in one synchronised looping group, so a
// layer is only its track's gain. The 0 key builds the song up one layer at a time, or silences it.
// The controller owns the stage: background, frame, animals, fireworks, curtain, buttons, confetti.
#include <array>
#include <vector>

#include "engine/app/entity.h"
#include "engine/audio/audio.h"
#include "engine/fx/particles.h"
#include "engine/gfx/geometry.h"
#include "phone/quartet_link.h"

class btn;

inline constexpr double kStageScale = 0.7;

class quartet_ctl : public quartet_link {
 public:
  struct layer_sound {
    bool on = false;
    int track = -1;  // index in the group, -1 when the group refused it
  };

  std::array<eng::audio::Sound, 10> arr_stream{};
  std::array<layer_sound, 10> ar_id_sound{};
  eng::audio::Group snc_group;
  bool is_sequnce_on = false;
  std::array<std::array<int, 9>, 2> all_sequnces{{{5, 3, 2, 4, 1, 9, 6, 7, 8}, {2, 4, 5, 8, 1, 3, 6, 7, 9}}};
  int last_sequnce = -1;
  std::array<int, 9> current_sequnce{};
  int index_sequnce = -1;
  int def_time_sequnce = 4 * 60, time_sequnce = 4 * 60;
  int default_prompt = 5 * 60, prompt_help_timer = 5 * 60;
  bool is_dark_bg = false;
  eng::gfx::RectF v_rect;  // the stage, in scene units

  // quartet_link
  bool any_growth_play() const override;
  bool curtain_exists() const override;
  void key_pressed(btn& key) override;
  void disabled_quartet() override;
  eng::Art key8_instrument() const override;

  void start_sound_mode();
  void switch_lvl_sound(int n, btn* key);
  void silence_all_sound();
  void play_with_sequnce();
  void stop_sequnce() { is_sequnce_on = false; }
  eng::Entity* find_rnd_free_btn();
  btn* get_id_btn(int n);

  // The buttons' actions and the fireworks' news.
  void start_fireworks();
  void firework_show_ended();
  void change_song();

  void on_create() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_step() override;
  void on_end_step() override;
  void on_timer(int n) override;
  void on_draw() override;

 private:
  void create_stage();
  void make_confetti();
  void release_group();
  void show_zero_key();
  void leave_stage();
  void block_deblock_obj(bool on);

  int song_ = 0;
  long sequnce_started_ = -1;  // frame of the build-up's first step, which counts no time
  eng::Art spr_background_, spr_dark_bg_, spr_key0_on_, spr_key0_off_, spr_instrument8_;
  eng::EntityId frame_, curtain_, firework_btn_, change_song_btn_, confetti_;
  std::vector<eng::EntityId> animals_, fireworks_;
  std::shared_ptr<eng::fx::ParticleType> confetti_type_;
  eng::fx::EmitterId confetti_emitter_;
  eng::gfx::ImageId confetti_image_;
  bool left_ = false;
};

// The band of this scene, if mode 6 is on.
quartet_ctl* quartet_band();
