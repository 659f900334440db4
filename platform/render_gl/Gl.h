#pragma once
// OpenGL for the renderer: libepoxy's loader on the desktop (GL 3.3 core), Emscripten's WebGL 2
// (OpenGL ES 3.0) in a page.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES has the single-precision form only.
inline void glDepthRange(double near_value, double far_value) {
  glDepthRangef(static_cast<float>(near_value), static_cast<float>(far_value));
}
#else
#include <epoxy/gl.h>
#endif
