/*
 * Finds a named resource below a root folder and returns its text, refusing names that could lead
 * elsewhere. Load checks the name first, then builds the path from root() and asks files() for it
 * on every call, so a changed root or file system counts from the next request.
 */
#include "platform/services/Resources.h"

#include "platform/core/WorldService.h"
#include "platform/services/Files.h"
#include "platform/services/Folders.h"

namespace pb {
namespace {

ResourceService& desktop_resources() {
  thread_local DesktopResources desktop;  // its root may be set: one a thread
  return desktop;
}
const WorldService<ResourceService> g_service{&desktop_resources};

// Compares whole segments between slashes, so "a/../b" is refused while "a..b" passes. An empty
// path is refused too, since it names no asset.
bool climbs_out(std::string_view path) {
  if (path.empty() || path.front() == '/') return true;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string DesktopResources::root() const {
  if (!root_.empty()) return root_;
  return path_join(assets_dir(), "Resources");
}

std::optional<std::string> DesktopResources::Load(std::string_view path) {
  if (climbs_out(path)) return std::nullopt;
  const std::string file = path_join(root(), std::string(path) + ".json");
  FileSystem& fs = files();
  if (!fs.exists(file)) return std::nullopt;
  std::string error;
  return fs.read_all(file, kMaxBytes, error);
}

ResourceService& resources() { return g_service.get(); }
void set_resources(ResourceService* service) { g_service.set_for_thread(service); }
void set_resources(World& world, ResourceService* service) { g_service.set(world, service); }

}  // namespace pb
