/* The implementation of Debian's header-only stb_vorbis, compiled once for the engine. */
#include <stb/stb_vorbis.h>
