#pragma once
// Draws a world: shadow map, lit surfaces, sky, splashes, see-through things, the gun in view, then
// the interface on top (see DrawList.h and UiBatch.h for what each pass holds). Needs a current
// OpenGL 3.3 core context (or OpenGL ES 3.0 with GlslDialect::Es300); it reads the scene and
// never writes game state.
//
// A frame is two calls: prepare() builds the draw lists on the CPU (timed on its own, so its cost
// shows apart from the driver's), submit() hands them to GL.
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render_gl/DrawList.h"
#include "platform/render_gl/Font.h"
#include "platform/render_gl/Shaders.h"
#include "platform/render_gl/UiBatch.h"

namespace pb {
class World;
}

namespace pb::render {

/// The light and air of the scene: one sun, a sky, ambient light from above and below, fog.
/// Colours are display values (sRGB).
struct Lighting {
  glm::vec3 sun_direction = kDefaultSunDirection;  // toward the sun; normalised on use
  glm::vec3 sun_colour{1.0f, 0.95f, 0.86f};
  float sun_intensity = 1.9f;
  glm::vec3 sky_zenith{0.23f, 0.47f, 0.83f};
  glm::vec3 sky_horizon{0.74f, 0.85f, 0.95f};
  glm::vec3 sky_ground{0.56f, 0.6f, 0.6f};
  glm::vec3 sky_ambient{0.58f, 0.68f, 0.82f};
  glm::vec3 ground_ambient{0.42f, 0.38f, 0.32f};
  float ambient_intensity = 1.0f;
  float fog_density = 0.0085f;  // per unit; fog = 1 - exp(-(d * density)^2)
};

class Renderer {
 public:
  /// Compiles the interface's shaders and bakes the font (or reads it from the cache), enough to
  /// draw interface-only frames at once. nullptr with `error` set when GL refuses; a missing font
  /// is only logged (the interface then draws without text). The 3D scene's programs and
  /// textures follow in warm_up_step(), or all together before the first frame with a 3D view.
  static std::unique_ptr<Renderer> create(GlslDialect dialect, std::string& error);
  /// Does one piece of the start-up work left for after the first frame (one program, the noise
  /// texture, or the meshes and the driver's warm-up frames). Call it between frames; true while
  /// work is left.
  bool warm_up_step();
  /// Whether the 3D scene can be drawn without more start-up work.
  bool scene_ready() const;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds this frame's draw lists for a drawable of `size` pixels. CPU only. `cover` is a
  /// colour laid over the whole frame, the interface included (a screen fade); alpha 0: none.
  void prepare(const World& world, glm::ivec2 size, glm::vec4 cover = glm::vec4(0.0f));
  /// Draws what prepare() built into the default framebuffer.
  void submit();
  /// Draws the world that prepare() built (not its interface) into a rectangle of the frame over
  /// what is there: the size given to prepare(), `origin` pixels from the bottom left.
  void submit_inset(glm::ivec2 origin);
  void draw(const World& world, glm::ivec2 size, glm::vec4 cover = glm::vec4(0.0f)) {
    prepare(world, size, cover);
    submit();
  }

  /// Waits until GL has finished every command given (benchmarks time whole frames with it).
  void finish() const;
  /// Writes the frame just drawn (before the buffers are swapped) as a PNG.
  bool write_png(const std::string& path, std::string& error) const;
  /// The frame just drawn as rows of RGB bytes, top row first; its size in pixels in `size`.
  bool read_pixels(std::vector<std::uint8_t>& rgb, glm::ivec2& size, std::string& error) const;

  Lighting lighting;
  const DrawLists& draw_lists() const { return lists_; }
  const UiBatch& ui_batch() const { return ui_; }
  /// "renderer, GL version" as the driver names them.
  const std::string& driver() const { return driver_; }

 private:
  struct Gpu;
  Renderer();
  bool init(GlslDialect dialect, std::string& error);
  void warm_up();
  void make_noise();
  bool scene_programs_linked() const;

  std::unique_ptr<Gpu> gpu_;
  FontAtlas font_;
  DrawLists lists_;
  UiBatch ui_;
  glm::ivec2 size_{0};
  glm::ivec2 frame_size_{0};  // of the last whole frame submitted (insets aside)
  bool inset_ = false;
  glm::ivec2 inset_origin_{0};
  std::string driver_;
  GlslDialect dialect_{};
  int start_step_ = 0;  // the next warm_up_step
  std::string scene_error_;  // why the 3D scene cannot be drawn, once a program failed
};

}  // namespace pb::render
