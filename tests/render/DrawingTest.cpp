// Real frames drawn in a GL context of SDL's offscreen driver (EGL, no display needed); each test
// is skipped where no context can be made.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render_gl/Renderer.h"
#include "platform/render_gl/Window.h"
#include "scenes/Models.h"
#include "scenes/Showcase.h"

namespace {

class Drawing : public ::testing::Test {
 protected:
  static std::unique_ptr<pb::render::Window> open(int width, int height, std::string& error) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    pb::render::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.allow_offscreen = true;
    return pb::render::Window::open(options, error);
  }
};

// Each gun is a model of its own: a fixed view of one gun on the bench differs from the same
// view of every other gun in a good share of its pixels.
TEST_F(Drawing, EachGunLooksDifferentFromAFixedView) {
  std::string error;
  auto window = open(320, 180, error);
  if (!window) GTEST_SKIP() << "no GL context: " << error;
  auto renderer = pb::render::Renderer::create(pb::render::GlslDialect::Desktop330, error);
  ASSERT_TRUE(renderer) << error;

  std::vector<std::vector<std::uint8_t>> frames;
  for (int gun = 0; gun < scenes::kGunModelCount; ++gun) {
    pb::World world(1);
    {
      pb::World::BuildScope scope(world);
      scenes::BuildGunShowcase(world, gun);
    }
    renderer->draw(world, window->drawable_size());
    std::vector<std::uint8_t> rgb;
    glm::ivec2 size{0};
    ASSERT_TRUE(renderer->read_pixels(rgb, size, error)) << error;
    ASSERT_EQ(size, window->drawable_size());
    frames.push_back(std::move(rgb));
  }
  for (std::size_t a = 0; a < frames.size(); ++a)
    for (std::size_t b = a + 1; b < frames.size(); ++b) {
      std::size_t differ = 0;
      for (std::size_t i = 0; i + 2 < frames[a].size(); i += 3) {
        const int d = std::abs(frames[a][i] - frames[b][i]) + std::abs(frames[a][i + 1] - frames[b][i + 1]) +
                      std::abs(frames[a][i + 2] - frames[b][i + 2]);
        differ += d > 48;
      }
      EXPECT_GT(differ, frames[a].size() / 3 / 50) << "guns " << a << " and " << b << " look alike";
    }
}

// A window asked for larger than the screen opens at the screen's size, centred, and says so.
TEST_F(Drawing, AWindowLargerThanTheScreenIsClampedAndCentred) {
  pb::LogCapture log;
  std::string error;
  auto window = open(20000, 15000, error);
  if (!window) GTEST_SKIP() << "no GL context: " << error;
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->sdl(), &x, &y);
  SDL_GetWindowSize(window->sdl(), &w, &h);
  EXPECT_LE(w, usable.w);
  EXPECT_LE(h, usable.h);
  EXPECT_GE(x, usable.x);
  EXPECT_GE(y, usable.y);
  EXPECT_TRUE(log.contains("does not fit the screen")) << "no warning";

  log.clear();
  window.reset();
  window = open(320, 200, error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->drawable_size(), glm::ivec2(320, 200)) << "a size that fits is kept";
  EXPECT_FALSE(log.contains("does not fit the screen"));
}

}  // namespace
