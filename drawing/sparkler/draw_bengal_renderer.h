#pragma once
// The sparkler board: a finished line becomes a fuse that burns from its first point, seven points a
// frame, with sparks, and bursts into a firework picture where it ends. A plain tap bursts one at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/neon/board.h"
#include "drawing/neon/board_renderer.h"
#include "engine/audio/audio.h"
#include "engine/fx/particles.h"

struct FusePoint {
  double xpos = 0, ypos = 0;
};

struct Fuse {
  std::vector<FusePoint> line;
  uint32_t color = 0;
};

struct Firework {
  eng::Art sprite;
  double xpos = 0, ypos = 0;
  double counter = 0, scale = 0, alpha = 0;
};

class draw_bengal_renderer : public board_renderer {
 public:
  static constexpr int bengal_speed = 7;

  bool is_moved = false;
  std::vector<FusePoint> cur_line;
  std::vector<Fuse> lines_list;
  std::vector<eng::audio::Voice> fuse_snd_list;
  std::vector<Firework> firework_list;
  std::vector<eng::Art> firework_sprites;
  eng::Art sprite_brush;

  void setup(const BoardLayout& board);

  void on_create() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override { end_stroke(); }
  void on_user_event(int n) override;
  void on_timer(int n) override;
  void on_scene_end() override;

  void end_stroke();
  // The cloud's rain: every waiting fuse is washed away before it bursts.
  void wash();

 protected:
  const char* board_name() const override { return "bengal"; }
  void board_step() override;
  void board_draw() override;

 private:
  void burn();
  void animate_fireworks();
  void add_firework(double x, double y);
  // Nothing left to burst and nothing being drawn: the idle prompt may come back.
  void rearm_prompt_when_quiet();

  eng::fx::ParticleSystem sparks_;
  std::shared_ptr<eng::fx::ParticleType> spark_type_;
  eng::fx::EmitterId spark_emitter_;
};
