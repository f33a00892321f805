/*
 * Each step checks whether the stream still sounds; once silent, it either starts another pass at
 * the stored volume or destroys the entity.
 */
#include "audio/file_player.h"

#include "core/game.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(file_player, "file_player");

file_player::~file_player() {
  if (game::has_audio()) game::audio().unload(stream);
}

void file_player::on_step() {
  auto& audio = game::audio();
  if (audio.is_playing(stream)) return;
  if (loop) {
    handler = audio.play(stream, 1, false);
    audio.set_gain(handler, static_cast<float>(vol));
  } else {
    destroy();
  }
}

void file_player::on_destroy() {
  game::audio().stop(handler);
}
