// The renderer's CPU side on a running match: building the draw lists and the interface's
// triangles for one 1280 x 720 frame, and whether that touches the heap once warm. No GL.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "MatchWorld.h"
#include "platform/render_gl/DrawList.h"
#include "platform/render_gl/Font.h"
#include "platform/render_gl/UiBatch.h"

namespace {

// A war match 10 s after the start: bots fighting, paint flying, splashes on the walls.
struct RunningMatch : bench::MatchWorld {
  RunningMatch() : MatchWorld("war", 3) {
    for (int i = 0; i < 900; ++i) sim->step();
  }
};

void BM_BuildFrameLists(benchmark::State& state) {
  RunningMatch m;
  pb::render::FontAtlas font;
  std::string error;
  font.load(pb::render::FontAtlas::system_font_path(pb::render::FontFace::Regular),
            pb::render::FontAtlas::system_font_path(pb::render::FontFace::Bold), error);
  pb::render::DrawLists lists;
  pb::render::UiBatch ui;
  auto build = [&] {
    pb::render::build_draw_lists(m.world, 1280.0f / 720.0f, lists);
    ui.clear();
    pb::render::build_ui(lists.canvases, {1280.0f, 720.0f}, font, ui);
  };
  for (int i = 0; i < 30; ++i) {  // buffers grow to their working size
    m.sim->step();
    build();
  }
  std::uint64_t frames = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.sim->step();  // the match's own frame is measured elsewhere
    state.ResumeTiming();
    const std::uint64_t start = bench::heap_allocations();
    build();
    allocations += bench::heap_allocations() - start;
    benchmark::DoNotOptimize(lists.instances.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
  state.counters["instances"] = static_cast<double>(lists.instances.size());
  state.counters["ui_vertices"] = static_cast<double>(ui.vertices.size());
}
BENCHMARK(BM_BuildFrameLists)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The interface's glyphs at launch: baked from the font files (the first launch, or a damaged
// cache) against read back from the cache file an earlier launch wrote.
void BM_FontAtlas(benchmark::State& state) {
  using pb::render::FontAtlas;
  const bool cached = state.range(0) != 0;
  const std::string regular = FontAtlas::system_font_path(pb::render::FontFace::Regular);
  const std::string bold = FontAtlas::system_font_path(pb::render::FontFace::Bold);
  const std::string file = std::filesystem::temp_directory_path() / "pb-bench-font-atlas.bin";
  std::string error;
  std::filesystem::remove(file);
  if (cached && !FontAtlas().load_cached(regular, bold, file, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    FontAtlas font;
    const bool ok = cached ? font.load_cached(regular, bold, file, error) : font.load(regular, bold, error);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(font.pixels().data());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_FontAtlas)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
