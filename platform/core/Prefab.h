#pragma once
// A prefab is a template object tree written as a builder: cloning creates a root object named
// "<name>(Clone)" at the prefab's pose and lets the builder add components and children to it.
#include <functional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace pb {

class Object;

struct Prefab {
  std::string name;
  /// Fills the fresh root. Awake of everything it makes runs after it returns.
  std::function<void(Object& root)> build;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::string tag = "Untagged";
  int layer = 0;
};

}  // namespace pb
