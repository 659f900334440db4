// A navigation mesh cache whose digest has been made to fit (anyone can): the tile is a real one
// with bytes changed, cut short or grown as the input says. Loading never reads outside the
// tile, and a mesh that loads answers queries without reading outside it either.
//
// Input: pairs of bytes (where, xor) applied to the tile at offset where * 7 modulo its size; an
// odd last byte cuts the tile to that share of its length.
#include <cstdint>
#include <string>

#include "Check.h"
#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"

namespace {

constexpr std::size_t kTileAt = 11 + 32 + 8 + 32;  // magic, key, size, digest

pb::NavGeometry arena() {
  pb::NavGeometry g;
  g.add_floor(glm::vec3(0.0f), glm::vec2(20.0f));
  g.add_box({0, 1, 10}, {10, 1, 0.25f});
  g.add_box({4, 1, 0}, {2, 1, 2});
  g.add_box({-4, 0.5f, 3}, {1, 0.5f, 1});
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const pb::Sha256 key = pb::NavMesh::cache_key(arena());
  static const std::string sound = [] {
    pb::LogCapture quiet;
    return pb::NavMesh::build(arena()).to_cache_bytes(key);
  }();
  std::string tile = sound.substr(kTileAt);
  for (std::size_t i = 0; i + 1 < size; i += 2)
    tile[(static_cast<std::size_t>(data[i]) * 7 + i) % tile.size()] ^= static_cast<char>(data[i + 1]);
  if (size % 2 == 1) tile.resize(tile.size() * data[size - 1] / 256);

  std::string bytes = sound.substr(0, kTileAt);
  const std::uint64_t length = tile.size();
  bytes.replace(11 + 32, 8, reinterpret_cast<const char*>(&length), 8);
  const pb::Sha256 digest = pb::sha256(tile);
  bytes.replace(11 + 32 + 8, 32, reinterpret_cast<const char*>(digest.data()), digest.size());
  bytes += tile;

  std::string problem;
  const auto mesh = pb::NavMesh::from_cache_bytes(bytes, key, {}, &problem);
  FUZZ_CHECK(mesh.has_value() == problem.empty(), "a refused cache says why, an accepted one does not");
  if (!mesh) return 0;
  (void)mesh->find_path({-8, 0, -8}, {8, 0, 8});
  (void)mesh->find_path({8, 0, -8}, {-8, 0, 6});
  (void)mesh->nearest_point({1, 3, 1});
  (void)mesh->is_on_mesh({-2, 0, 2}, 0.5f);
  float r = 0.25f;
  (void)mesh->random_point([&] { return r = r * 3.7f * (1.0f - r); });
  return 0;
}
