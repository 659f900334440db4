#include "platform/services/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/services/Files.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// Levels above the executable's folder searched for a build tree: test executables sit one or
// two folders below the tree's top (build/tests/pb_core_tests).
constexpr int kBuildTreeLevels = 3;

struct ExecutableFolders {
  std::string installed;   // <exe>/../share/paintball-arena, whether it exists or not
  std::string build_tree;  // the build tree's assets, or empty
};

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

ExecutableFolders find_executable_folders() {
  ExecutableFolders found;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return found;
  const fs::path bin = exe.parent_path();
  found.installed = (bin.parent_path() / "share" / "paintball-arena").lexically_normal().string();
  fs::path up = bin;
  for (int level = 0; level <= kBuildTreeLevels && !up.empty(); ++level) {
    if (fs::exists(up / "CMakeCache.txt", ec) && is_dir(up / "assets")) {
      found.build_tree = (up / "assets").string();
      break;
    }
    if (up == up.parent_path()) break;
    up = up.parent_path();
  }
  return found;
}

// The executable does not move while it runs: its folders are worked out once.
const ExecutableFolders& executable_folders() {
  static const ExecutableFolders folders = find_executable_folders();
  return folders;
}

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::string assets_dir() {
  if (const char* given = env("PAINTBALL_ASSETS")) return given;
  const ExecutableFolders& f = executable_folders();
  if (!f.installed.empty() && is_dir(f.installed)) return f.installed;
  if (!f.build_tree.empty()) return f.build_tree;
  return f.installed.empty() ? std::string("share/paintball-arena") : f.installed;
}

bool assets_in_build_tree() {
  const ExecutableFolders& f = executable_folders();
  return !f.build_tree.empty() && assets_dir() == f.build_tree;
}

std::string cache_dir() {
  if (assets_in_build_tree()) return (fs::path(executable_folders().build_tree).parent_path() / "cache").string();
  if (const char* xdg = env("XDG_CACHE_HOME"); xdg && *xdg == '/') return path_join(xdg, "paintball-arena");
  if (const char* home = env("HOME")) return path_join(path_join(home, ".cache"), "paintball-arena");
  return {};
}

}  // namespace pb
