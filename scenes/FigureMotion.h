#pragma once
// Moves a figure built by BuildFigure (Models.h). Walking: the legs swing, the arms sway a
// little, the body bobs and leans forward, all scaled by the "running" parameter of the
// Animator on `animator` (eased, so starts and stops are not snaps). Slumping: once the object
// is enabled the figure sags over a second: knees give, arms fall open, the head drops. A bot
// keeps its colours; at its death it paints the downed figure that lies where it fell. Its steps
// and its fall are heard where it is.
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "scenes/Models.h"

namespace pb {
class Animator;
}
class enemy;

namespace scenes {

class FigureMotion : public pb::Behaviour {
 public:
  enum class Mode { Walk, Slump };

  Mode mode = Mode::Walk;
  FigureJoints joints;
  const pb::Animator* animator = nullptr;  // Walk: the source of "running"
  /// Walk: the bot this figure belongs to, and its colours for the figure it leaves at death.
  const enemy* brain = nullptr;
  std::optional<FigureColours> colours;

  static constexpr float kStridesPerSecond = 1.7f;  // at "running" 1
  static constexpr float kSlumpSeconds = 0.9f;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void late_update() override;

  /// Whether a downed figure has been painted in its bot's colours.
  bool dressed = false;

 private:
  void dress_downed_figure() const;
  struct Rest {
    glm::vec3 body_position{0.0f};
    glm::quat body{1, 0, 0, 0}, head{1, 0, 0, 0}, left_arm{1, 0, 0, 0}, right_arm{1, 0, 0, 0}, left_leg{1, 0, 0, 0},
        right_leg{1, 0, 0, 0};
  };
  Rest rest_;
  float phase_ = 0.0f;
  float running_ = 0.0f;  // eased
  float slump_ = 0.0f;    // seconds since the slump began
  pb::Handle<class MatchAudio> audio_;
  pb::Handle<class MatchEffects> fx_;
  bool fx_looked_ = false;
};

}  // namespace scenes
