// pb_png_check FILE: tells whether a screenshot of the target range (frame 400, the eye at the
// start, looking down the range) shows what a player would see. Regions are fractions of the
// picture, so any window size works. Prints each check; exits 1 when one fails.
#include <cstdio>
#include <set>
#include <string>

#include <stb_image.h>

namespace {

struct Picture {
  int width = 0, height = 0;
  const unsigned char* rgb = nullptr;
  const unsigned char* at(int x, int y) const { return rgb + (static_cast<std::size_t>(y) * width + x) * 3; }
};

struct Region {
  float x0, y0, x1, y1;  // fractions, y from the top
};

template <class F>
int count(const Picture& p, Region r, F&& wanted) {
  int n = 0;
  const auto w = static_cast<float>(p.width), h = static_cast<float>(p.height);
  for (int y = static_cast<int>(r.y0 * h); y < static_cast<int>(r.y1 * h); ++y)
    for (int x = static_cast<int>(r.x0 * w); x < static_cast<int>(r.x1 * w); ++x) {
      const unsigned char* c = p.at(x, y);
      if (wanted(c[0], c[1], c[2])) ++n;
    }
  return n;
}

int area(const Picture& p, Region r) {
  return static_cast<int>((r.x1 - r.x0) * static_cast<float>(p.width)) *
         static_cast<int>((r.y1 - r.y0) * static_cast<float>(p.height));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pb_png_check FILE\n");
    return 2;
  }
  int channels = 0;
  Picture p;
  unsigned char* data = stbi_load(argv[1], &p.width, &p.height, &channels, 3);
  if (!data) {
    std::fprintf(stderr, "pb_png_check: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  p.rgb = data;
  bool ok = true;
  auto check = [&ok](bool passed, const std::string& what) {
    std::printf("%s %s\n", passed ? "ok  " : "FAIL", what.c_str());
    ok = ok && passed;
  };

  std::set<int> colours;
  for (int i = 0; i < p.width * p.height; ++i) {
    const unsigned char* c = p.rgb + static_cast<std::size_t>(i) * 3;
    colours.insert((c[0] >> 2) << 12 | (c[1] >> 2) << 6 | (c[2] >> 2));
  }
  check(colours.size() >= 300, "distinct colours: " + std::to_string(colours.size()) + " (>= 300)");

  const Region sky{0.3f, 0.12f, 0.55f, 0.3f};
  // Blue, or the white and grey of a cloud.
  const int blue = count(p, sky, [](int r, int g, int b) {
    return (b > r + 20 && b > 120) || (r > 150 && g > 150 && b > 150 && b + 12 >= r);
  });
  check(blue * 10 >= area(p, sky) * 9, "sky above the range is blue or cloud: " + std::to_string(blue) + " px");

  const Region floor{0.05f, 0.72f, 0.45f, 0.85f};
  const int green = count(p, floor, [](int r, int g, int b) { return g > r + 10 && g > b + 10; });
  check(green * 10 >= area(p, floor) * 9, "floor is green: " + std::to_string(green) + " px");

  const Region targets{0.25f, 0.4f, 0.75f, 0.66f};
  const int red = count(p, targets, [](int r, int g, int b) { return r > 110 && r > 2 * g && r > 2 * b; });
  check(red >= 1500, "target bots in view: " + std::to_string(red) + " red px (>= 1500)");

  // "KILLS" and its count in the top left corner: light letters in a dark outline.
  const Region corner{0.0f, 0.0f, 0.12f, 0.12f};
  const int light = count(p, corner, [](int r, int g, int b) { return r > 225 && g > 225 && b > 225; });
  const int dark = count(p, corner, [](int r, int g, int b) { return r + g + b < 300; });
  check(light >= 40 && dark >= 40,
        "interface text in the corner: " + std::to_string(light) + " light, " + std::to_string(dark) + " dark px");

  stbi_image_free(data);
  return ok ? 0 : 1;
}
