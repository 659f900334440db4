#pragma once
// Internal to platform/physics: the static bodies' bounds side by side and on a grid over the
// ground plane, for rays, sweeps and small spheres that should try only the bodies along their
// way; and the broadphase whose ray test walks that grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/physics/BulletBody.h"

namespace pb::detail {

// A static body's bounds as the broadphase has them, kept side by side for quick tests.
struct StaticEntry {
  btVector3 lo, hi;
  std::uint32_t group;  // its layer bit
  Body* body;
};

// A segment from `from` by `delta`, set up once for many bounds tests.
struct Segment {
  btVector3 from;
  btScalar inverse[3];
  bool flat[3];  // no extent along this axis
  Segment(const btVector3& origin, const btVector3& delta) : from(origin) {
    for (int i = 0; i < 3; ++i) {
      flat[i] = btFabs(delta[i]) < SIMD_EPSILON;
      inverse[i] = flat[i] ? 0 : 1 / delta[i];
    }
  }
  bool meets(const btVector3& lo, const btVector3& hi) const {
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
      if (flat[i]) {
        if (from[i] < lo[i] || from[i] > hi[i]) return false;
        continue;
      }
      btScalar t0 = (lo[i] - from[i]) * inverse[i];
      btScalar t1 = (hi[i] - from[i]) * inverse[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return false;
    }
    return true;
  }
};

// The static bodies on a grid over the ground plane (x, z): a ray visits the cells it crosses in
// order and stops once the nearest hit so far lies before the next cell, so it tries the few
// bodies along its way rather than all of them.
class StaticGrid {
 public:
  /// Each entry is listed in every cell its bounds, grown by this much, touch: a walk also finds
  /// the bodies within this distance of the segment (for swept shapes up to this size).
  static constexpr btScalar kMargin = 0.25f;

  void build(const std::vector<StaticEntry>& entries) {
    entries_ = &entries;
    stamps_.assign(entries.size(), 0);
    stamp_ = 0;
    cols_ = rows_ = 0;
    if (entries.empty()) return;
    lo_x_ = hi_x_ = entries[0].lo.x();
    lo_z_ = hi_z_ = entries[0].lo.z();
    for (const StaticEntry& e : entries) {
      lo_x_ = std::min(lo_x_, e.lo.x() - kMargin);
      lo_z_ = std::min(lo_z_, e.lo.z() - kMargin);
      hi_x_ = std::max(hi_x_, e.hi.x() + kMargin);
      hi_z_ = std::max(hi_z_, e.hi.z() + kMargin);
    }
    constexpr int kMaxCells = 48;
    cell_ = std::max({(hi_x_ - lo_x_) / kMaxCells, (hi_z_ - lo_z_) / kMaxCells, btScalar(1)});
    cols_ = std::max(1, static_cast<int>(std::ceil((hi_x_ - lo_x_) / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((hi_z_ - lo_z_) / cell_)));
    starts_.assign(static_cast<std::size_t>(cols_ * rows_) + 1, 0);
    // Entries over a large share of the grid (the floor, the long outer walls) would sit in most
    // cells and be skipped as already visited cell after cell: every walk visits them first.
    big_.clear();
    const auto is_big = [&](const StaticEntry& e) {
      const int span_c = col(e.hi.x() + kMargin) - col(e.lo.x() - kMargin) + 1;
      const int span_r = row(e.hi.z() + kMargin) - row(e.lo.z() - kMargin) + 1;
      return span_c * span_r > kBigCells;
    };
    for (std::uint32_t i = 0; i < entries.size(); ++i)
      if (is_big(entries[i])) big_.push_back(i);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint32_t>& fill = fill_;  // kept: rebuilt whenever a static body comes or goes
      fill.assign(starts_.begin(), starts_.end() - 1);
      if (pass == 1) items_.assign(starts_.back(), 0);
      for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const StaticEntry& e = entries[i];
        if (is_big(e)) continue;
        for (int r = row(e.lo.z() - kMargin); r <= row(e.hi.z() + kMargin); ++r)
          for (int c = col(e.lo.x() - kMargin); c <= col(e.hi.x() + kMargin); ++c) {
            const auto cell = static_cast<std::size_t>(r * cols_ + c);
            if (pass == 0) ++starts_[cell + 1];
            else items_[fill[cell]++] = i;
          }
      }
      if (pass == 0)
        for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    }
  }

  // Calls visit(entry) once for each entry in a cell the segment from + t * delta (t in [0, 1])
  // crosses: the entries over much of the grid first, then cell by cell in order; `nearest()`
  // gives the share of the segment within which a hit has been found, and cells entered beyond it
  // are not visited.
  template <class Visit, class Nearest>
  void walk(const btVector3& from, const btVector3& delta, Visit visit, Nearest nearest) {
    if (cols_ == 0) return;
    if (++stamp_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
    // The part of the segment over the grid.
    btScalar t0 = 0, t1 = 1;
    const btScalar o[2] = {from.x(), from.z()}, d[2] = {delta.x(), delta.z()};
    const btScalar lo[2] = {lo_x_, lo_z_}, hi[2] = {hi_x_, hi_z_};
    for (int a = 0; a < 2; ++a) {
      if (btFabs(d[a]) < SIMD_EPSILON) {
        if (o[a] < lo[a] || o[a] > hi[a]) return;
        continue;
      }
      btScalar e0 = (lo[a] - o[a]) / d[a], e1 = (hi[a] - o[a]) / d[a];
      if (e0 > e1) std::swap(e0, e1);
      t0 = std::max(t0, e0);
      t1 = std::min(t1, e1);
      if (t0 > t1) return;
    }
    for (const std::uint32_t i : big_) visit((*entries_)[i]);
    int c = col(o[0] + d[0] * t0), r = row(o[1] + d[1] * t0);
    const int step_c = d[0] > 0 ? 1 : -1, step_r = d[1] > 0 ? 1 : -1;
    const btScalar inf = std::numeric_limits<btScalar>::infinity();
    // t at which the segment crosses the next column and row boundary, and the t between them.
    const auto next_edge = [&](int a, int index, int step) {
      if (btFabs(d[a]) < SIMD_EPSILON) return inf;
      const btScalar edge = lo[a] + cell_ * static_cast<btScalar>(step > 0 ? index + 1 : index);
      return (edge - o[a]) / d[a];
    };
    btScalar next_c = next_edge(0, c, step_c), next_r = next_edge(1, r, step_r);
    const btScalar span_c = btFabs(d[0]) < SIMD_EPSILON ? inf : cell_ / btFabs(d[0]);
    const btScalar span_r = btFabs(d[1]) < SIMD_EPSILON ? inf : cell_ / btFabs(d[1]);
    for (;;) {
      const auto cell = static_cast<std::size_t>(r * cols_ + c);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
        const std::uint32_t i = items_[k];
        if (stamps_[i] == stamp_) continue;
        stamps_[i] = stamp_;
        visit((*entries_)[i]);
      }
      const btScalar leave = std::min(next_c, next_r);
      if (leave > t1 || leave > nearest()) return;
      if (next_c < next_r) {
        c += step_c;
        next_c += span_c;
      } else {
        r += step_r;
        next_r += span_r;
      }
      if (c < 0 || c >= cols_ || r < 0 || r >= rows_) return;
    }
  }

 private:
  int col(btScalar x) const { return std::clamp(static_cast<int>((x - lo_x_) / cell_), 0, cols_ - 1); }
  int row(btScalar z) const { return std::clamp(static_cast<int>((z - lo_z_) / cell_), 0, rows_ - 1); }

  static constexpr int kBigCells = 32;
  const std::vector<StaticEntry>* entries_ = nullptr;
  std::vector<std::uint32_t> big_;  // entries visited by every walk, listed in no cell
  btScalar lo_x_ = 0, lo_z_ = 0, hi_x_ = 0, hi_z_ = 0, cell_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<std::uint32_t> starts_;  // per cell, where its entries begin in items_
  std::vector<std::uint32_t> items_;
  std::vector<std::uint32_t> stamps_;  // the last walk that visited each entry
  std::vector<std::uint32_t> fill_;    // scratch of build
  std::uint32_t stamp_ = 0;
};

// The broadphase's ray test serves one caller here: the swept sphere of continuous collision,
// once for each fast body each step (paintballs fly outside Bullet's step, so only another
// continuous body would ask). The live bodies are a few dozen, so they are tried directly, each
// whose bounds the sweep passes through, with Bullet's own per-object test behind the callback.
// Any body the sweep can touch is among them, so the hits found are the same.
class SweepBroadphase final : public btDbvtBroadphase {
 public:
  const std::vector<Body*>* movers = nullptr;          // every live body that moves
  const std::vector<StaticEntry>* statics = nullptr;  // the static ones among them, gathered
  StaticGrid* grid = nullptr;                          // and on their grid

  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& aabb_min, const btVector3& aabb_max) override {
    if (!movers || !statics) {
      btDbvtBroadphase::rayTest(from, to, callback, aabb_min, aabb_max);
      return;
    }
    // Each body's bounds grown by the swept shape's, as Bullet's tree test grows its nodes.
    const Segment segment(from, to - from);
    const auto try_static = [&](const StaticEntry& e) {
      if (segment.meets(e.lo - aabb_max, e.hi - aabb_min)) callback.process(e.body->body->getBroadphaseHandle());
    };
    const btScalar reach = std::max({-aabb_min.x(), -aabb_min.z(), aabb_max.x(), aabb_max.z()});
    if (grid && reach <= StaticGrid::kMargin) {
      grid->walk(from, to - from, try_static, [] { return btScalar(2); });
    } else {
      for (const StaticEntry& e : *statics) try_static(e);
    }
    for (Body* b : *movers) {
      if (b->projectile) continue;  // not in Bullet's step
      btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
      if (segment.meets(proxy->m_aabbMin - aabb_max, proxy->m_aabbMax - aabb_min)) callback.process(proxy);
    }
  }
};

}  // namespace pb::detail
