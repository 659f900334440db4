#include "platform/render_gl/Window.h"

#include <SDL.h>
#include "platform/render_gl/Gl.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <string>

namespace pb::render {
namespace {

void request_context(int samples) {
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  {
    // The window systems SDL tries print why they cannot start (no display server) straight to
    // the terminal: that goes to the log file instead.
    LibraryOutputToLog quiet("Window system");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  std::unique_ptr<Window> w(new Window());
  // With no display SDL falls back to drawing off screen, where nobody would see the game.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !options.allow_offscreen && !(requested && *requested)) {
    error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;  // the destructor closes SDL video again
  }
  // Hidden until the context it keeps is known, so a window opened again never flashes.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  // A window larger than the screen would open partly off it, its title bar out of reach.
  int width = std::max(options.width, 1), height = std::max(options.height, 1);
  SDL_Rect usable{};
#ifdef __EMSCRIPTEN__
  const bool clamp = false;  // a page's canvas is sized by the page, not by the screen
#else
  const bool clamp = true;
#endif
  if (clamp && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (width > usable.w || height > usable.h)) {
    const int asked_w = width, asked_h = height;
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
    log::warning("A window of " + std::to_string(asked_w) + " x " + std::to_string(asked_h) +
                 " does not fit the screen (" + std::to_string(usable.w) + " x " + std::to_string(usable.h) +
                 "); opening it at " + std::to_string(width) + " x " + std::to_string(height));
  }
  auto close = [&w] {
    if (w->context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w->context_));
    if (w->window_) SDL_DestroyWindow(w->window_);
    w->context_ = nullptr;
    w->window_ = nullptr;
  };
  // A window with a context of `samples` samples a pixel; none (and `error` said) when it fails.
  auto open = [&](int samples) {
    request_context(samples);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) return true;
    error = SDL_GetError();
    close();
    return false;
  };
  // Without multisampling first: a software rasteriser pays for every sample, so there the window
  // stays as it is. On a GPU it opens again with 4x multisampling, and keeps the first one when the
  // display has no multisampled format. (Starting the software driver is most of the time a
  // window takes to open; the second opening costs little.)
  bool plain_opens = false;
  for (int samples : {0, 4}) {
    if (!open(samples)) continue;
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    if (samples > 0) break;  // a GPU's multisampled window
    plain_opens = true;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = renderer && (SDL_strstr(renderer, "llvmpipe") || SDL_strstr(renderer, "softpipe") ||
                                       SDL_strstr(renderer, "SwiftShader"));
    if (software) break;
    close();
  }
  // The multisampled attempt failed after the plain one was closed: open the plain one again.
  if (!w->context_ && plain_opens) open(0);
  if (!w->context_) {
    error = "no OpenGL 3.3 core context: " + error;
    return nullptr;  // the destructor closes SDL video again
  }
  SDL_ShowWindow(w->window_);
  SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawable_size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::toggle_fullscreen() {
  const bool leaving = fullscreen();
  if (SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log::warning(std::string("Full screen is not available: ") + SDL_GetError());
    return;
  }
  // Without a window manager nobody places the window again: back in the middle of the screen.
  if (leaving) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

}  // namespace pb::render
