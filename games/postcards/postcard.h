#pragma once
// The animated postcard that comes out of an animal's envelope: it plays with the animal's own sound,
// may be closed by a touch near the envelope once it has played through, and goes home by itself
// after ten seconds.
#include "core/touch.h"
#include "games/postcards/postcard_art.h"

class postcard : public mtObj {
 public:
  long frames = 0;
  bool close = false;
  double envelope_y = 0;  // the band that closes the card is measured from here

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_press_anywhere() override;
  bool mt_hit(double, double) const override { return false; }

 private:
  void played_through();
  PostcardArt art_;
};
