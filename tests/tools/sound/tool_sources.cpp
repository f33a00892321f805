// The generator's pure parts (synthesis, recipes, songs, phrase tables) are compiled into this test
// directly, so they are checked in every build tree, the sanitised one included.
#include "tools/sound/dsp.cpp"
#include "tools/sound/languages.cpp"
#include "tools/sound/patch.cpp"
#include "tools/sound/song.cpp"
