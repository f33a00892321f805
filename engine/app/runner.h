#pragma once
// A whole run of the program: output files from the options, the script, the frame loop (as fast as
// possible headless, paced to 60 frames per second in a window) and the state dump at the end.
#include <string_view>

#include "engine/app/engine.h"

namespace eng {

// Exit codes: 0 a finished run, 1 the first scene is missing, 2 a bad script.
int run(Engine& engine, std::string_view first_scene);

// The loop itself, from the platform: on the desktop it returns when the run is over; in the browser
// it hands the frames to the page's animation callback and never returns.
void run_frames(Engine& engine);
// Where the platform sends records besides the option's files (the browser's page), before the start.
void attach_platform_outputs();

}  // namespace eng
