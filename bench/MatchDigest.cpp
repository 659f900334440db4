// pb_match_digest MODE SEED...: plays each seeded match and prints one line per match with the
// summary and a digest of the pose of every object at every frame. Two builds that print the same
// lines played the same matches, frame by frame; use it to check that a change kept results exact.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MatchWorld.h"

namespace {

struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: pb_match_digest ffa|war SEED...\n", stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const std::uint64_t seed = std::strtoull(argv[i], nullptr, 10);
    bench::MatchWorld m(argv[1], seed);
    Fnv digest;
    do {
      for (pb::Object* o : m.world.objects()) {
        if (!o || !o->active_in_hierarchy()) continue;
        const glm::vec3 p = o->transform().position();
        const glm::quat q = o->transform().rotation();
        digest.add(&p, sizeof p);
        digest.add(&q, sizeof q);
      }
    } while (m.sim->step());
    std::string line = app::Simulation::to_json(m.sim->summary());
    line.pop_back();
    std::printf("%s %016llx\n", line.c_str(), static_cast<unsigned long long>(digest.h));
  }
  return 0;
}
