#pragma once
// The GL ES 3.0 API as the drawing layer uses it.
#include <GLES3/gl3.h>
