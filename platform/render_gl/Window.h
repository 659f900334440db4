#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, loaded through libepoxy.
// Checklist of what it does:
//   [x] opens a resizable window, asks for 4x multisampling and falls back to none
//   [x] vsync where the driver offers it; vsync() tells the frame loop whether to pace itself
//   [x] drawable size in pixels (differs from the window size on high-density screens)
//   [x] F11-style full screen toggle (desktop resolution, no mode switch), centred again after
//   [x] a requested size larger than the screen is clamped to it, with a warning; centred
//   [x] OpenGL ES 3.0 (WebGL 2) context in the browser build, with GlslDialect::Es300
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace pb::render {

struct WindowOptions {
  std::string title = "Paintball Arena";
  int width = 1280;   // window points
  int height = 720;
  bool vsync = true;
  /// Accept SDL's offscreen driver when no display is found (screenshots, benchmarks). Otherwise
  /// a missing display is an error, unless SDL_VIDEODRIVER asks for that driver by name.
  bool allow_offscreen = false;
};

class Window {
 public:
  /// Initialises SDL video and opens the window; nullptr with `error` set when there is no
  /// display (see allow_offscreen) or no GL 3.3 context.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  /// Read afresh on every call: frame and interface follow any change (F11, a window manager's
  /// resize, a display change) from the frame that sees it.
  glm::ivec2 drawable_size() const;
  /// Shows the frame just drawn.
  void swap();
  /// True when swap() waits for the display's refresh.
  bool vsync() const { return vsync_; }
  void toggle_fullscreen();
  bool fullscreen() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
};

}  // namespace pb::render
