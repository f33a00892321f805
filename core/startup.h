#pragma once
// What a run of the game does before and while its first scene is built.
namespace eng {
class World;
}

// The start-up scripts of every run: a fresh shared record, the skin set-up, the colouring settings.
void skin_setup();
void coloringStartupSet();
// The main scene's creation steps, in their order; they run at every entry of scene main.
void main_creation_steps(eng::World& world);
// Registers both with the world.
void install_startup(eng::World& world);
