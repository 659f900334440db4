#pragma once
// Resource assets shipped with the game, named by a path below the resource root without an
// extension ("ParvelDevKit/ParvelMaster"). The desktop keeps each as a JSON file under the
// assets' "Resources" folder: <assets>/Resources/ParvelDevKit/ParvelMaster.json.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class World;

class ResourceService {
 public:
  virtual ~ResourceService() = default;
  /// The asset's text, or nullopt when there is none.
  virtual std::optional<std::string> Load(std::string_view path) = 0;
};

/// Reads "<root>/<path>.json" through files(). The root is assets_dir()/Resources (Folders.h).
/// Paths that climb out of the root ("..", absolute) are refused.
class DesktopResources final : public ResourceService {
 public:
  static constexpr std::size_t kMaxBytes = 1 << 20;
  std::optional<std::string> Load(std::string_view path) override;
  void set_root(std::string folder) { root_ = std::move(folder); }
  /// The folder resources are read from.
  std::string root() const;

 private:
  std::string root_;
};

/// Test fake: the assets a test put in `assets`; every request is kept in `requests`.
class FakeResources final : public ResourceService {
 public:
  std::optional<std::string> Load(std::string_view path) override {
    requests.emplace_back(path);
    const auto it = assets.find(std::string(path));
    if (it == assets.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> assets;
  std::vector<std::string> requests;
};

/// The current world's resources, else the calling thread's, else the desktop ones.
ResourceService& resources();
/// Installs `service` (not owned) for the calling thread; nullptr puts the desktop one back.
void set_resources(ResourceService* service);
/// Installs `service` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_resources(World& world, ResourceService* service);

}  // namespace pb
