/*
 * Creation puts a fresh manager in global.sound_manager; Game's destructor resets that pointer, so
 * the scene-end handler tests it first.
 */
#include "audio/music_new.h"

#include <memory>

#include "audio/sound_manager.h"
#include "core/global.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(music_new, "music_new");

void music_new::on_create() {
  global.sound_manager = std::make_unique<SoundManager>();
  global.sound_manager->_init();
}

void music_new::on_scene_end() {
  if (global.sound_manager) global.sound_manager->_stop_all();
}
