#pragma once
// Base of the self-animating loading indicators: each animates its own widget once a frame,
// reading no real progress. At creation it looks up the layout rectangle and the image on its own
// object; an indicator missing one it needs logs that once and stands still.
#include "platform/core/Behaviour.h"
#include "platform/core/Time.h"

namespace pb {
class Image;
class UiRect;
}  // namespace pb

class LoadingIndicator : public pb::Behaviour {
 public:
  pb::UiRect* rectComponent = nullptr;
  pb::Image* imageComp = nullptr;

  void awake() override;

 protected:
  enum Needs : unsigned { kRect = 1, kImage = 2 };
  LoadingIndicator(const char* class_name, unsigned needs) : class_name_(class_name), needs_(needs) {}
  /// True when the widgets this indicator needs were found.
  bool ready() const { return ready_; }
  /// Called at the end of awake once the widgets are found.
  virtual void begin() {}
  /// Turns the rectangle by `degrees` about the screen axis (counter-clockwise positive).
  void turn(float degrees) const;
  const char* class_name() const { return class_name_; }

 private:
  const char* class_name_;
  unsigned needs_;
  bool ready_ = false;
};
