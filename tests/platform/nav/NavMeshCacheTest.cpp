// Cache bytes made to pass their digest (the digest is no secret) but holding a tile that would
// make Detour read outside it are refused before Detour sees them, saying what is wrong.
#include <gtest/gtest.h>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <functional>
#include <string>

#include "TestArena.h"
#include "platform/core/Digest.h"
#include "platform/nav/NavMesh.h"

namespace {

// Where the parts of cache bytes start: magic, key, tile size, tile digest, the tile.
constexpr std::size_t kDigestAt = 11 + 32 + 8;
// The sum is 51 + 32 = 83, an odd offset, so the tile's fields cannot be counted on to be aligned
// inside the string.
constexpr std::size_t kTileAt = kDigestAt + 32;

// Cache bytes opened up: typed reads and writes into the tile, and the digest made to fit again.
struct Crafted {
  std::string bytes;

  // Copies the value out rather than casting a pointer, because the tile's place in the string
  // need not suit the alignment of T. The offset counts from the start of the tile, and the caller
  // must keep the whole value within the bytes.
  template <class T>
  T get(std::size_t at) const {
    T value;
    std::memcpy(&value, bytes.data() + kTileAt + at, sizeof value);
    return value;
  }
  // Writes as many bytes as T has. Callers name T where the literal is wider than the field: a
  // deduced int for triCount would write four bytes and spill over what follows the one-byte
  // field.
  template <class T>
  void set(std::size_t at, const T& value) {
    std::memcpy(bytes.data() + kTileAt + at, &value, sizeof value);
  }
  // Read afresh at each call, so the section offsets below follow the counts that stand in the
  // bytes now. Changing a count therefore moves the sections that come after it.
  dtMeshHeader header() const { return get<dtMeshHeader>(0); }
  // Offsets of the tile's sections, in Detour's order.
  std::size_t polys() const {
    return static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtMeshHeader))) + dtAlign4(12 * header().vertCount));
  }
  std::size_t details() const {
    // The links lie between the polygons and the detail meshes and are stepped over by their
    // maximum count, not by how many are in use.
    const dtMeshHeader h = header();
    return polys() + static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) +
                                              dtAlign4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount));
  }
  std::size_t detail_tris() const {
    const dtMeshHeader h = header();
    return details() + static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                                                dtAlign4(12 * h.detailVertCount));
  }
  // A detail triangle takes four bytes: three corner numbers and one byte of edge flags.
  std::size_t nodes() const { return detail_tris() + static_cast<std::size_t>(dtAlign4(4 * header().detailTriCount)); }
  // Hashes from the tile to the end of the bytes. The digest sits before that range, so storing it
  // does not change what was hashed. It has to run after the last edit to the tile.
  void redigest() {
    const pb::Sha256 d = pb::sha256(std::string_view(bytes).substr(kTileAt));
    std::memcpy(bytes.data() + kDigestAt, d.data(), d.size());
  }
};

TEST(NavMeshCacheTest, ATileMadeToPassTheDigestIsCheckedBeforeDetourReadsIt) {
  const pb::NavGeometry geometry = test::arena_geometry();
  const pb::Sha256 key = pb::NavMesh::cache_key(geometry);
  const Crafted sound{pb::NavMesh::build(geometry).to_cache_bytes(key)};
  std::string problem = "unset";
  ASSERT_TRUE(pb::NavMesh::from_cache_bytes(sound.bytes, key, {}, &problem));
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(pb::NavMesh::from_cache_bytes(sound.bytes, pb::NavMesh::cache_key(test::arena_geometry(), {.cell_size = 0.5f}), {}, &problem));
  EXPECT_EQ(problem, "") << "another key's bytes are out of date, not damaged";

  const dtMeshHeader h = sound.header();
  ASSERT_GT(h.bvNodeCount, 0);
  struct Case {
    const char* name;
    std::function<void(Crafted&)> craft;
    const char* problem;
  };
  const Case cases[] = {
      {"more vertices than the bytes hold", [&](Crafted& c) { c.set(offsetof(dtMeshHeader, vertCount), h.vertCount + 1000); },
       "counts do not match its size"},
      {"another Detour version", [&](Crafted& c) { c.set(offsetof(dtMeshHeader, version), DT_NAVMESH_VERSION - 1); },
       "not a Detour tile of this version"},
      {"a corner past the vertices",
       [&](Crafted& c) { c.set<unsigned short>(c.polys() + offsetof(dtPoly, verts), static_cast<unsigned short>(h.vertCount)); },
       "names a vertex the tile lacks"},
      {"a neighbour past the polygons",
       [&](Crafted& c) { c.set<unsigned short>(c.polys() + offsetof(dtPoly, neis), static_cast<unsigned short>(h.polyCount + 1)); },
       "names a neighbour"},
      {"a detail mesh past the triangles",
       [&](Crafted& c) { c.set<unsigned>(c.details() + offsetof(dtPolyDetail, triBase), static_cast<unsigned>(h.detailTriCount)); },
       "reaches past the tile's detail data"},
      {"a detail mesh of no triangles",
       [&](Crafted& c) { c.set<unsigned char>(c.details() + offsetof(dtPolyDetail, triCount), 0); }, "has no triangles"},
      {"a detail triangle past its vertices", [&](Crafted& c) { c.set<unsigned char>(c.detail_tris(), 200); },
       "detail triangle of polygon 0"},
      {"a detail triangle with a corner twice",
       [&](Crafted& c) { c.set<unsigned char>(c.detail_tris() + 1, c.get<unsigned char>(c.detail_tris())); },
       "repeats a corner"},
      // Detour looks for the nearest outline point only on edges flagged as outline, and has
      // nothing to look at (a null read) when a polygon's triangles flag none.
      {"a detail triangle's edge flags cleared", [&](Crafted& c) { c.set<unsigned char>(c.detail_tris() + 3, 0); },
       "leaves an edge on the polygon's outline unmarked"},
      {"every edge of a detail triangle flagged as outline",
       [&](Crafted& c) {
         constexpr unsigned char kAll = DT_DETAIL_EDGE_BOUNDARY * 0x15;
         std::size_t t = 0;  // the first triangle with an inner edge
         while (t + 1 < static_cast<std::size_t>(h.detailTriCount) && c.get<unsigned char>(c.detail_tris() + 4 * t + 3) == kAll) ++t;
         c.set<unsigned char>(c.detail_tris() + 4 * t + 3, kAll);
       },
       "marks an inner edge as the polygon's outline"},
      {"an edge flag Detour does not know", [&](Crafted& c) { c.set<unsigned char>(c.detail_tris() + 3, 0x80); },
       "edge flags Detour does not know"},
      // Detour visits every tile-sized square a query box spans, and scales the tree's bounds to 16 bits.
      {"a tile of almost no width",
       [&](Crafted& c) { c.set<float>(offsetof(dtMeshHeader, bmax), h.bmin[0] + 1e-6f); }, "narrower than half a cell"},
      {"a bounding-volume scale too fine for the bounds",
       [&](Crafted& c) { c.set<float>(offsetof(dtMeshHeader, bvQuantFactor), 1e4f); }, "bounding-volume scale"},
      {"a vertex far out in space", [&](Crafted& c) { c.set<float>(dtAlign4(sizeof(dtMeshHeader)), 1e30f); },
       "vertex of the tile is out of range"},
      {"a tree leaf past the polygons", [&](Crafted& c) { c.set<int>(c.nodes() + offsetof(dtBVNode, i), h.polyCount); },
       "bounding-volume node 0"},
      {"a tree jump past its end", [&](Crafted& c) { c.set<int>(c.nodes() + offsetof(dtBVNode, i), -h.bvNodeCount - 1); },
       "bounding-volume node 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Crafted c = sound;
    k.craft(c);
    c.redigest();
    EXPECT_FALSE(pb::NavMesh::from_cache_bytes(c.bytes, key, {}, &problem));
    EXPECT_NE(problem.find(k.problem), std::string::npos) << problem;
  }
}

}  // namespace
