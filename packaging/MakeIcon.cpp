// Draws the game's icon: a paint splat hit by a paintball on a dark rounded tile, computed per
// pixel (4 x 4 samples each) and written as a PNG. Run at build time for each size the desktop
// asks for:   pb_make_icon SIZE FILE.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Colour {
  float r, g, b, a;
};

Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// `top` painted over `under` (straight alpha).
Colour over(Colour under, Colour top) {
  const float a = top.a + under.a * (1.0f - top.a);
  if (a <= 0.0f) return {0, 0, 0, 0};
  auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
  return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct Circle {
  float x, y, r;
};

// The splat: a core, lobes round it and droplets flung further out, at fixed places so every
// build draws the same icon.
std::vector<Circle> splat_shape() {
  std::vector<Circle> c{{0.44f, 0.56f, 0.2f}};
  const std::array<float, 9> lobe_angle{0.2f, 0.9f, 1.6f, 2.2f, 2.9f, 3.6f, 4.3f, 5.0f, 5.7f};
  const std::array<float, 9> lobe_reach{0.19f, 0.23f, 0.17f, 0.22f, 0.2f, 0.24f, 0.18f, 0.21f, 0.2f};
  for (std::size_t i = 0; i < lobe_angle.size(); ++i) {
    const float a = lobe_angle[i], d = lobe_reach[i];
    c.push_back({0.44f + d * std::cos(a), 0.56f + d * std::sin(a), 0.07f + 0.02f * static_cast<float>(i % 3)});
    // A thin streak from each lobe to a droplet.
    const float far = d + 0.1f + 0.02f * static_cast<float>(i % 2);
    c.push_back({0.44f + far * std::cos(a + 0.08f), 0.56f + far * std::sin(a + 0.08f), 0.028f});
  }
  return c;
}

// Signed distance to the rounded tile (negative inside), in icon units.
float tile_distance(float x, float y) {
  const float half = 0.46f, radius = 0.16f;
  const float qx = std::abs(x - 0.5f) - (half - radius), qy = std::abs(y - 0.5f) - (half - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Colour sample(float x, float y, const std::vector<Circle>& splat) {
  Colour out{0, 0, 0, 0};
  // The tile: a dark blue gradient with a lighter rim.
  const float tile = tile_distance(x, y);
  if (tile < 0.0f) {
    Colour bg = mix({0.16f, 0.24f, 0.42f, 1}, {0.06f, 0.09f, 0.17f, 1}, clamp01(y));
    if (tile > -0.018f) bg = mix(bg, {0.42f, 0.55f, 0.8f, 1}, 0.6f);
    out = bg;
  } else {
    return out;
  }
  // The splat, pink with a lighter inner glow.
  float inside = 1e9f;
  for (const Circle& c : splat) inside = std::min(inside, std::hypot(x - c.x, y - c.y) - c.r);
  if (inside < 0.0f) {
    const float depth = clamp01(-inside / 0.12f);
    out = over(out, mix({0.93f, 0.16f, 0.45f, 1}, {1.0f, 0.45f, 0.65f, 1}, depth * 0.8f));
  }
  // The paintball: a shaded yellow sphere coming in from the top right, a faint trail behind it.
  const float bx = 0.7f, by = 0.3f, br = 0.13f;
  for (int i = 1; i <= 4; ++i) {
    const float t = static_cast<float>(i);
    const float tx = bx + 0.05f * t, ty = by - 0.05f * t, tr = br * (1.0f - 0.18f * t);
    if (std::hypot(x - tx, y - ty) < tr && std::hypot(x - bx, y - by) > br)
      out = over(out, {1.0f, 0.86f, 0.25f, 0.35f - 0.07f * t});
  }
  const float dx = (x - bx) / br, dy = (y - by) / br;
  if (dx * dx + dy * dy < 1.0f) {
    const float dz = std::sqrt(1.0f - dx * dx - dy * dy);
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;  // light from the top left
    const float diffuse = clamp01(dx * lx + dy * ly + dz * lz);
    const float shine = std::pow(clamp01(2.0f * (dx * lx + dy * ly + dz * lz) * dz - lz), 24.0f);
    Colour ball = mix({0.55f, 0.38f, 0.02f, 1}, {1.0f, 0.85f, 0.2f, 1}, 0.25f + 0.75f * diffuse);
    ball = mix(ball, {1, 1, 1, 1}, clamp01(shine));
    out = over(out, ball);
  }
  // Sights: a thin white ring round the splat's centre with four ticks.
  const float ring = std::hypot(x - 0.44f, y - 0.56f);
  const bool on_ring = std::abs(ring - 0.3f) < 0.012f;
  const bool on_tick = (std::abs(x - 0.44f) < 0.011f && std::abs(std::abs(y - 0.56f) - 0.3f) < 0.06f) ||
                       (std::abs(y - 0.56f) < 0.011f && std::abs(std::abs(x - 0.44f) - 0.3f) < 0.06f);
  if (on_ring || on_tick) out = over(out, {1, 1, 1, 0.85f});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pb_make_icon SIZE FILE.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 4096) {
    std::fprintf(stderr, "pb_make_icon: SIZE must be 16 to 4096, got '%s'\n", argv[1]);
    return 2;
  }
  constexpr int kSamples = 4;
  const std::vector<Circle> splat = splat_shape();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      // Average premultiplied colour over the samples, so edges blend smoothly into transparency.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size);
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size);
          const Colour c = sample(x, y, splat);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      const float n = kSamples * kSamples;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) * 4];
      const float alpha = a / n;
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); };
      p[0] = byte(alpha > 0 ? r / a : 0);
      p[1] = byte(alpha > 0 ? g / a : 0);
      p[2] = byte(alpha > 0 ? b / a : 0);
      p[3] = byte(alpha);
    }
  if (!stbi_write_png(argv[2], size, size, 4, pixels.data(), size * 4)) {
    std::fprintf(stderr, "pb_make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
