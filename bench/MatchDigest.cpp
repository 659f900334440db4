// pb_match_digest MODE SEED...: plays each seeded match and prints one line per match with the
// summary and two digests of the pose of every object at every frame: one blind to the order the
// objects are listed in, one not. Two builds that print the same lines played the same matches,
// frame by frame; use it to check that a change kept results exact. Where only the second digest
// differs, the same objects made the same moves but sit in another order (a pool built larger
// lists its objects earlier than clones made on demand).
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
    Fnv unordered;  // the same poses whatever order the objects are listed in
    do {
      std::uint64_t frame = 0;
      for (pb::Object* o : m.world.objects()) {
        if (!o || !o->active_in_hierarchy()) continue;
        const glm::vec3 p = o->transform().position();
        const glm::quat q = o->transform().rotation();
        digest.add(&p, sizeof p);
        digest.add(&q, sizeof q);
        Fnv one;
        one.add(o->name().data(), o->name().size());
        one.add(&p, sizeof p);
        one.add(&q, sizeof q);
        frame += one.h;
      }
      unordered.add(&frame, sizeof frame);
    } while (m.sim->step());
    std::string line = app::Simulation::to_json(m.sim->summary());
    line.pop_back();
    std::printf("%s %016llx %016llx\n", line.c_str(), static_cast<unsigned long long>(unordered.h),
                static_cast<unsigned long long>(digest.h));
  }
  return 0;
}
