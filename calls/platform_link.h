#pragma once
// The platform services the calls need: the local-notification scheduler (reminders go out through it,
// delivered ones come back to the dialer as "notification" events), the voice recorder's greeting and
// the device's language. They come from the start-up wiring's services; a game run without them
// (a test of one room) falls back on the desktop backends over the save area.
#include <string>

#include "engine/services/local_time.h"
#include "engine/services/voice_recorder.h"

namespace eng {
class Engine;
}

// Once per run: delivered notifications (the platform's and the script's) reach the scene's entities.
void link_platform(eng::Engine& engine);

// Throw when no notification service is there at all.
void schedule_reminder(const eng::services::LocalTime& time, const std::string& title,
                       const std::string& body, const std::string& data);
void cancel_reminders();

void bind_voice_recorder(eng::services::VoiceRecorder* recorder);
eng::services::VoiceRecorder& voice_recorder();

// The device's language as the platform reports it (--device-language, else the environment).
std::string device_language();
// The game clock as a wall-clock time.
eng::services::LocalTime local_now();
