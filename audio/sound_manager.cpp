#include "audio/sound_manager.h"

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;
void SoundManager::_init() {}
