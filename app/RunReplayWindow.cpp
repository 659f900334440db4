// `paintball replay FILE`: the recorded match in a window of its own (see ReplayViewer.h).
#include <cstdio>

#include "app/ReplayPlayer.h"
#include "app/ReplayViewer.h"
#include "app/Startup.h"
#include "platform/render_gl/Renderer.h"
#include "platform/render_gl/Window.h"

namespace app {

// Returns 2 when the file cannot be loaded, 1 when the window, the renderer or the picture fails,
// and 0 otherwise. The file is loaded first, so a bad one is reported without opening a window.
int RunReplayWindow(Session&, const ReplayOptions& options) {
  Replay replay;
  if (std::string error; !LoadReplayForPlay(options.file, replay, error)) {
    std::fprintf(stderr, "paintball replay: %s\n", error.c_str());
    return 2;
  }
  const bool shot = !options.screenshot.empty();
  pb::render::WindowOptions window_options;
  window_options.title = "Paintball Arena replay";
  // Only a picture may be made offscreen; watching needs a window to look at.
  window_options.allow_offscreen = shot;
  std::string error;
  auto window = pb::render::Window::open(window_options, error);
  if (!window) {
    std::fprintf(stderr,
                 "paintball replay: cannot open a window (%s).\n"
                 "Without a display, 'paintball replay --verify FILE' checks the match.\n",
                 error.c_str());
    return 1;
  }
  // Declared after the window, so it is destroyed before it.
  auto renderer = pb::render::Renderer::create(pb::render::GlslDialect::Desktop330, error);
  if (!renderer) {
    std::fprintf(stderr, "paintball replay: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  if (shot) {
    const WatchShot picture{options.screenshot, options.at, options.view};
    return WatchReplay(*window, *renderer, replay, &picture) ? 0 : 1;
  }
  // The result matters only to a game waiting behind the viewer; here Esc and closing the window
  // both end with 0.
  WatchReplay(*window, *renderer, replay);
  return 0;
}

}  // namespace app
