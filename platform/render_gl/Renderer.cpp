#include "platform/render_gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <span>
#include <string>
#include <map>
#include <vector>

#include "platform/render_gl/Gl.h"
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render_gl/Mesh.h"
#include "platform/ui/UiLayout.h"

namespace pb::render {
namespace {

// The share of the depth range in front of the world that the gun in view is drawn into.
constexpr double kOverlayDepth = 0.002;

// The shaders light in linear values and show their square roots (a gamma of 2).
glm::vec3 to_linear(glm::vec3 c) { return c * c; }

GLuint compile(GLenum stage, const std::string& source, std::string& error) {
  const GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link_program(std::string_view vertex, std::string_view fragment, GlslDialect dialect, std::string& error,
                    std::string_view defines) {
  const GLuint vs = compile(GL_VERTEX_SHADER, for_dialect(vertex, dialect, defines), error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, for_dialect(fragment, dialect, defines), error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Every uniform any program has; each program's locations are looked up once, when it links
// (-1 where a program lacks one, which GL ignores).
enum Uniform : std::uint8_t {
  kAtlas,
  kEye,
  kFillDirection,
  kFogDensity,
  kGroundAmbient,
  kInverseViewProjection,
  kLightMatrix,
  kLightViewProjection,
  kNormalBias,
  kScreen,
  kShadowMap,
  kShadows,
  kSkyAmbient,
  kSkyGround,
  kSkyHorizon,
  kSkyZenith,
  kSunColour,
  kSunDirection,
  kSunGlow,
  kViewProjection,
  kTime,
  kNoise,
  kUniformCount
};
constexpr const char* kUniformNames[kUniformCount] = {
    "u_atlas",
    "u_eye",
    "u_fill_direction",
    "u_fog_density",
    "u_ground_ambient",
    "u_inverse_view_projection",
    "u_light_matrix",
    "u_light_view_projection",
    "u_normal_bias",
    "u_screen",
    "u_shadow_map",
    "u_shadows",
    "u_sky_ambient",
    "u_sky_ground",
    "u_sky_horizon",
    "u_sky_zenith",
    "u_sun_colour",
    "u_sun_direction",
    "u_sun_glow",
    "u_view_projection",
    "u_time",
    "u_noise",
};

struct Program {
  GLuint id = 0;
  std::array<GLint, kUniformCount> at{};
  explicit operator bool() const { return id != 0; }
};

Program link(std::string_view vertex, std::string_view fragment, GlslDialect dialect, std::string& error,
             std::string_view defines = {}) {
  Program p;
  p.id = link_program(vertex, fragment, dialect, error, defines);
  if (p.id)
    for (std::size_t u = 0; u < kUniformCount; ++u) p.at[u] = glGetUniformLocation(p.id, kUniformNames[u]);
  return p;
}

// A tile of value noise that repeats at its edges, four patterns in its four channels: red a
// few octaves of broad patches, green, blue and alpha single octaves, each finer than the last.
constexpr int kNoiseSize = 256;

std::vector<std::uint8_t> make_noise_texture(int n) {
  auto lattice = [](int x, int y, int period, std::uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
  };
  // Smoothly blended lattice values, `cells` lattice cells across the tile.
  auto value = [&](int px, int py, int cells, std::uint32_t seed) {
    const float fx = static_cast<float>(px) * static_cast<float>(cells) / static_cast<float>(n);
    const float fy = static_cast<float>(py) * static_cast<float>(cells) / static_cast<float>(n);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy, cells, seed), b = lattice(ix + 1, iy, cells, seed);
    const float c = lattice(ix, iy + 1, cells, seed), d = lattice(ix + 1, iy + 1, cells, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
  };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float broad = (value(x, y, 4, 11u) * 0.5f + value(x, y, 8, 23u) * 0.3f + value(x, y, 16, 37u) * 0.2f);
      const float v[4] = {broad, value(x, y, 16, 51u), value(x, y, 32, 67u), value(x, y, 64, 83u)};
      std::uint8_t* texel = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4];
      for (int k = 0; k < 4; ++k) texel[k] = static_cast<std::uint8_t>(std::clamp(v[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  return out;
}

// The start-up steps after the first frame: the surface looks, splash, unlit, shadow and sky
// programs, the noise texture, then the meshes and the warm-up frames.
constexpr int kLastStartStep = kLookCount + 5;

struct GpuMesh {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei index_count = 0;
};

const void* byte_offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

struct Renderer::Gpu {
  Program surface, splash, unlit, shadow, sky, ui;
  std::array<Program, kLookCount> looks;  // looks[kLookPlain] is `surface`
  GLuint instance_buffer = 0;
  std::size_t instance_capacity = 0;  // instances
  GLuint shadow_fbo = 0, shadow_map = 0;
  GLuint sky_vao = 0;
  GLuint ui_vao = 0, ui_buffer = 0;
  std::size_t ui_capacity = 0;  // vertices
  GLuint atlas = 0;
  GLuint noise = 0;
  std::map<MeshKey, GpuMesh> meshes;
  glm::mat4 light_view_projection{1.0f};

  ~Gpu() {
    for (auto& [key, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
    }
    const GLuint buffers[] = {instance_buffer, ui_buffer};
    glDeleteBuffers(2, buffers);
    const GLuint arrays[] = {sky_vao, ui_vao};
    glDeleteVertexArrays(2, arrays);
    const GLuint textures[] = {shadow_map, atlas, noise};
    glDeleteTextures(3, textures);
    glDeleteFramebuffers(1, &shadow_fbo);
    for (const Program* p : {&surface, &splash, &unlit, &shadow, &sky, &ui}) glDeleteProgram(p->id);
    for (std::size_t k = 1; k < looks.size(); ++k) glDeleteProgram(looks[k].id);
  }

  // Made on first use; capsules come in a few heights.
  const GpuMesh& mesh(const MeshKey& key) {
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    const MeshData data = make_mesh(key.primitive, key.variant, key.detail);
    GpuMesh m;
    m.index_count = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), byte_offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), byte_offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), byte_offset(offsetof(Vertex, uv)));
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 3; a <= 8; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes.emplace(key, m).first->second;
  }

  // Draws each batch; instances are read from the instance buffer starting at `base`.
  void draw_batches(std::span<const Batch> batches, std::size_t base) {
    for (const Batch& b : batches) {
      const GpuMesh& m = mesh(b.mesh);  // may make it, which binds its own buffers
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
      const std::size_t first = (base + b.first) * sizeof(Instance);
      for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              byte_offset(first + offsetof(Instance, model) + k * sizeof(glm::vec4)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), byte_offset(first + offsetof(Instance, colour)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), byte_offset(first + offsetof(Instance, params)));
      glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(GlslDialect dialect, std::string& error) {
  std::unique_ptr<Renderer> r(new Renderer());
  if (!r->init(dialect, error)) return nullptr;
  return r;
}

bool Renderer::init(GlslDialect dialect, std::string& error) {
  gpu_ = std::make_unique<Gpu>();
  Gpu& g = *gpu_;
  const auto* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  driver_ = std::string(renderer_name ? renderer_name : "?") + ", " + (version ? version : "?");

  dialect_ = dialect;
  // Only the interface's program before the first frame: the launch screens are interface only.
  // The scene's programs follow, one a frame (warm_up_step), or all at once when a frame with a
  // 3D view comes first.
  g.ui = link(shaders::kUiVertex, shaders::kUiFragment, dialect, error);
  if (!g.ui) return false;

  glGenBuffers(1, &g.instance_buffer);
  glGenVertexArrays(1, &g.sky_vao);

  // Shadow map: a depth texture compared in the sampler, filtered for soft edges.
  glGenTextures(1, &g.shadow_map);
  glBindTexture(GL_TEXTURE_2D, g.shadow_map);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &g.shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadow_map, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map framebuffer is incomplete";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Interface vertices.
  glGenVertexArrays(1, &g.ui_vao);
  glBindVertexArray(g.ui_vao);
  glGenBuffers(1, &g.ui_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, g.ui_buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, mode)));
  glBindVertexArray(0);

  std::string font_error;
  if (!font_.load_cached(FontAtlas::system_font_path(FontFace::Regular), FontAtlas::system_font_path(FontFace::Bold),
                         FontAtlas::default_cache_file(), font_error))
    log::error("Interface text is not drawn: " + font_error + " (install fonts-dejavu-core)");
  glGenTextures(1, &g.atlas);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::uint8_t blank = 0;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.loaded() ? font_.width() : 1, font_.loaded() ? font_.height() : 1, 0,
               GL_RED, GL_UNSIGNED_BYTE, font_.loaded() ? font_.pixels().data() : &blank);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  if (glGetError() != GL_NO_ERROR) log::warning("The renderer met a GL error while starting");
  return true;
}

bool Renderer::scene_ready() const { return start_step_ > kLastStartStep; }

bool Renderer::warm_up_step() {
  if (scene_ready()) return false;
  Gpu& g = *gpu_;
  std::string error;
  const int step = start_step_++;
  // One program a step, in the order the looks need them; then the noise, then the meshes and the
  // throwaway frames. A program that fails to link leaves the 3D scene undrawn (logged once).
  auto surface = [&](const std::string& defines) {
    return link(shaders::kSurfaceVertex, shaders::kSurfaceFragment, dialect_, error, defines);
  };
  if (step == 0) {
    g.surface = surface({});
    g.looks[kLookPlain] = g.surface;
  } else if (step < kLookCount) {
    g.looks[static_cast<std::size_t>(step)] = surface("#define PB_LOOK " + std::to_string(step) + "\n");
  } else if (step == kLookCount) {
    g.splash = surface("#define PB_SPLASH\n");
  } else if (step == kLookCount + 1) {
    g.unlit = surface("#define PB_UNLIT\n");
  } else if (step == kLookCount + 2) {
    g.shadow = link(shaders::kShadowVertex, shaders::kShadowFragment, dialect_, error);
  } else if (step == kLookCount + 3) {
    g.sky = link(shaders::kSkyVertex, shaders::kSkyFragment, dialect_, error);
  } else if (step == kLookCount + 4) {
    make_noise();
  } else {
    // The unit meshes every scene uses, made now so the first frames of a match do not stall.
    for (Primitive p : {Primitive::Box, Primitive::Plane, Primitive::Disc}) g.mesh({p, 0});
    for (std::uint8_t level = 0; level < kDetailLevels; ++level) g.mesh({Primitive::Sphere, 0, level});
    if (scene_programs_linked()) warm_up();
  }
  if (!error.empty() && scene_error_.empty()) {
    scene_error_ = error;
    log::error("The renderer cannot draw the 3D scene: " + error);
  }
  return !scene_ready();
}

bool Renderer::scene_programs_linked() const {
  const Gpu& g = *gpu_;
  for (const Program& p : g.looks)
    if (!p) return false;
  return g.surface && g.splash && g.unlit && g.shadow && g.sky;
}

void Renderer::make_noise() {
  Gpu& g = *gpu_;
  // Value noise the surfaces and the clouds read their patterns from (see make_noise_texture).
  {
    const std::vector<std::uint8_t> texels = make_noise_texture(kNoiseSize);
    glGenTextures(1, &g.noise);
    glBindTexture(GL_TEXTURE_2D, g.noise);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kNoiseSize, kNoiseSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

void Renderer::warm_up() {
  // Throwaway frames with every mesh in every pass. Drivers that build their pipelines on first
  // use (software ones take a tenth of a second each) do it now rather than at the first splash
  // of a match. llvmpipe keys what it builds on more than the program and its state: a disc
  // and a box in the same pass get a pipeline each, and a frame drawn after the interface pass
  // of another gets new ones again; hence every primitive, and two frames.
  DrawLists& d = lists_;
  d.clear();
  d.view.has_camera = true;
  d.view.projection = glm::perspective(1.2f, 1.0f, 0.1f, 100.0f);
  Instance i;
  i.model = glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, -5.0f});
  const MeshKey meshes[] = {{Primitive::Box, 0},      {Primitive::Sphere, 0},
                            {Primitive::Capsule, capsule_variant(1.0f, 2.0f)},
                            {Primitive::Plane, 0},    {Primitive::Disc, 0},
                            {Primitive::Cylinder, 0}};
  auto add = [&](std::vector<Batch>& pass, std::vector<Instance>& instances, Look look) {
    for (const MeshKey& mesh : meshes) {
      pass.push_back({mesh, static_cast<std::uint32_t>(instances.size()), 1, look});
      instances.push_back(i);
    }
  };
  for (int k = 0; k < kLookCount; ++k) add(d.opaque, d.instances, static_cast<Look>(k));
  for (std::vector<Batch>* pass : {&d.splashes, &d.decals, &d.transparent, &d.bars, &d.overlay})
    add(*pass, d.instances, kLookPlain);
  add(d.transparent, d.instances, kLookGlow);
  add(d.shadow, d.shadow_instances, kLookPlain);
  size_ = {16, 16};
  for (int frame = 0; frame < 2; ++frame) {
    ui_.clear();
    ui_.vertices.resize(12, UiVertex{{0.0f, 0.0f}, {0.0f, 0.0f}, glm::vec4(1.0f), glm::vec4(1.0f), 0.0f});
    for (std::size_t k = 6; k < 12; ++k) ui_.vertices[k].mode = static_cast<float>(UiMode::Text);
    submit();
  }
  glFinish();
  d.clear();
  ui_.clear();
}

void Renderer::prepare(const World& world, glm::ivec2 size, glm::vec4 cover) {
  size_ = glm::max(size, glm::ivec2(1));
  build_draw_lists(world, static_cast<float>(size_.x) / static_cast<float>(size_.y), lists_, lighting.sun_direction,
                   static_cast<float>(size_.y));
  ui_.clear();
  build_ui(lists_.canvases, glm::vec2(size_), font_, ui_);
  // The cover lies over everything, the interface included.
  if (cover.a > 0.0f) add_cover(ui_, glm::vec2(size_), cover);
}

void Renderer::submit() {
  if (lists_.view.has_camera && !scene_ready()) {
    // A 3D view before the start-up steps are done: finish them now (this frame waits once). The
    // warm-up frames use the lists, so this frame's are kept aside meanwhile.
    DrawLists frame_lists;
    UiBatch frame_ui;
    std::swap(frame_lists, lists_);
    std::swap(frame_ui, ui_);
    const glm::ivec2 frame_size = size_;
    while (warm_up_step()) {
    }
    std::swap(frame_lists, lists_);
    std::swap(frame_ui, ui_);
    size_ = frame_size;
  }
  Gpu& g = *gpu_;
  const bool scene = scene_programs_linked();
  const DrawLists& d = lists_;
  const Lighting& l = lighting;
  const glm::vec3 sun = glm::normalize(l.sun_direction);

  // Every instance of the frame in one upload: main passes, then the shadow casters.
  const std::size_t total = d.instances.size() + d.shadow_instances.size();
  glBindBuffer(GL_ARRAY_BUFFER, g.instance_buffer);
  if (total > g.instance_capacity) g.instance_capacity = std::max<std::size_t>(total * 2, 1024);
  // A fresh store each frame, so the driver never waits for last frame's draws to finish.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instance_capacity * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
  if (!d.instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(d.instances.size() * sizeof(Instance)),
                    d.instances.data());
  if (!d.shadow_instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(d.instances.size() * sizeof(Instance)),
                    static_cast<GLsizeiptr>(d.shadow_instances.size() * sizeof(Instance)), d.shadow_instances.data());

  // 1. Shadow map, from the sun, over the stretch of the view the draw lists fitted it to.
  const bool shadows = scene && !d.shadow.empty();
  if (shadows) {
    g.light_view_projection = d.light_view_projection;
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(g.shadow.id);
    glUniformMatrix4fv(g.shadow.at[kLightViewProjection], 1, GL_FALSE, glm::value_ptr(g.light_view_projection));
    g.draw_batches(d.shadow, d.instances.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  if (!inset_) frame_size_ = size_;
  glViewport(inset_origin_.x, inset_origin_.y, size_.x, size_.y);
  glDepthMask(GL_TRUE);
  glClearColor(0.08f, 0.09f, 0.11f, 1.0f);  // seen only where no camera draws the world
  if (inset_) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(inset_origin_.x, inset_origin_.y, size_.x, size_.y);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  const glm::mat4 view_projection = d.view.projection * d.view.view;
  const glm::vec3 zenith = to_linear(l.sky_zenith), horizon = to_linear(l.sky_horizon),
                  ground = to_linear(l.sky_ground);
  const glm::vec3 glow = to_linear(l.sun_colour) * 0.8f;
  auto set_sky = [&](const Program& p) {
    glUniform3fv(p.at[kSkyZenith], 1, glm::value_ptr(zenith));
    glUniform3fv(p.at[kSkyHorizon], 1, glm::value_ptr(horizon));
    glUniform3fv(p.at[kSkyGround], 1, glm::value_ptr(ground));
    glUniform3fv(p.at[kSunDirection], 1, glm::value_ptr(sun));
    glUniform3fv(p.at[kSunGlow], 1, glm::value_ptr(glow));
  };

  if (scene && d.view.has_camera) {
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    const glm::mat4 light_matrix = bias * g.light_view_projection;
    const glm::vec3 sun_colour = to_linear(l.sun_colour) * l.sun_intensity;
    const glm::vec3 sky_ambient = to_linear(l.sky_ambient) * l.ambient_intensity;
    const glm::vec3 ground_ambient = to_linear(l.ground_ambient) * l.ambient_intensity;
    const glm::vec3 fill = glm::normalize(glm::vec3(-sun.x, 0.3f, -sun.z));
    auto use_surface = [&](const Program& p) {
      glUseProgram(p.id);
      glUniformMatrix4fv(p.at[kViewProjection], 1, GL_FALSE, glm::value_ptr(view_projection));
      glUniformMatrix4fv(p.at[kLightMatrix], 1, GL_FALSE, glm::value_ptr(light_matrix));
      glUniform1f(p.at[kNormalBias], d.shadow_extent / kShadowMapSize * 1.5f);
      glUniform3fv(p.at[kEye], 1, glm::value_ptr(d.view.eye));
      glUniform3fv(p.at[kSunDirection], 1, glm::value_ptr(sun));
      glUniform3fv(p.at[kFillDirection], 1, glm::value_ptr(fill));
      glUniform3fv(p.at[kSunColour], 1, glm::value_ptr(sun_colour));
      glUniform3fv(p.at[kSkyAmbient], 1, glm::value_ptr(sky_ambient));
      glUniform3fv(p.at[kGroundAmbient], 1, glm::value_ptr(ground_ambient));
      glUniform3fv(p.at[kSkyHorizon], 1, glm::value_ptr(horizon));
      glUniform1f(p.at[kFogDensity], l.fog_density);
      glUniform1f(p.at[kShadows], shadows ? 1.0f : 0.0f);
      glUniform1i(p.at[kShadowMap], 0);
      glUniform1i(p.at[kNoise], 1);
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.noise);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadow_map);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the eye frame mirrors Z, which turns outward faces clockwise
    glDisable(GL_BLEND);

    // 2. The gun in view first, in a thin slice at the front of the depth range and the world
    //    behind it: the gun never pokes through a wall the player stands against, and nothing
    //    hidden behind it is shaded.
    if (!d.overlay.empty()) {
      glDepthRange(0.0, kOverlayDepth);
      use_surface(g.surface);
      g.draw_batches(d.overlay, 0);
      glDepthRange(kOverlayDepth, 1.0);
    }

    // 3. Solid surfaces.
    // Batches come grouped by look: one program switch per run of a look.
    auto draw_by_look = [&](const std::vector<Batch>& batches) {
      for (std::size_t i = 0; i < batches.size();) {
        std::size_t j = i;
        while (j < batches.size() && batches[j].look == batches[i].look) ++j;
        use_surface(g.looks[batches[i].look]);
        g.draw_batches(std::span<const Batch>(batches.data() + i, j - i), 0);
        i = j;
      }
    };
    draw_by_look(d.opaque);

    // 4. Sky where nothing was drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky.id);
    set_sky(g.sky);
    const glm::mat4 inverse = glm::inverse(view_projection);
    glUniformMatrix4fv(g.sky.at[kInverseViewProjection], 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1f(g.sky.at[kTime], d.time);
    glUniform1i(g.sky.at[kNoise], 1);
    glBindVertexArray(g.sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);

    // 5. Splashes and other decals, pulled toward the eye in depth so they never fight the
    //    surface under them.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    if (!d.splashes.empty()) {
      use_surface(g.splash);
      g.draw_batches(d.splashes, 0);
    }
    use_surface(g.surface);
    g.draw_batches(d.decals, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // 6. See-through meshes, then the bars over bots' heads, far to near.
    draw_by_look(d.transparent);
    if (!d.bars.empty()) {
      use_surface(g.unlit);
      g.draw_batches(d.bars, 0);
    }

    glDepthRange(0.0, 1.0);
  }

  // 7. The interface.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  if (!ui_.vertices.empty() && !inset_) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader writes premultiplied colour
    glUseProgram(g.ui.id);
    glUniform2f(g.ui.at[kScreen], static_cast<float>(size_.x), static_cast<float>(size_.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glUniform1i(g.ui.at[kAtlas], 0);
    glBindVertexArray(g.ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.ui_buffer);
    const std::size_t n = ui_.vertices.size();
    if (n > g.ui_capacity) g.ui_capacity = std::max<std::size_t>(n * 2, 4096);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.ui_capacity * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(UiVertex)), ui_.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
    glBindVertexArray(0);
  }
  glDisable(GL_BLEND);
  glUseProgram(0);
}

void Renderer::submit_inset(glm::ivec2 origin) {
  inset_ = true;
  inset_origin_ = origin;
  submit();
  inset_ = false;
  inset_origin_ = glm::ivec2(0);
}

void Renderer::finish() const { glFinish(); }

bool Renderer::read_pixels(std::vector<std::uint8_t>& rgb, glm::ivec2& size, std::string& error) const {
  const int w = frame_size_.x, h = frame_size_.y;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "reading the frame back failed";
    return false;
  }
  // GL's rows run bottom up; pictures' top down. The alpha channel is dropped.
  rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = &rgba[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4];
    std::uint8_t* dst = &rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3];
    for (int x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  size = frame_size_;
  return true;
}

bool Renderer::write_png(const std::string& path, std::string& error) const {
  std::vector<std::uint8_t> rgb;
  glm::ivec2 size{0};
  if (!read_pixels(rgb, size, error)) return false;
  if (!stbi_write_png(path.c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace pb::render
