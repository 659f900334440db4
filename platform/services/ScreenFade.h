#pragma once
// The screen fade: a full-window cover of one colour that rises over the screen, hides a scene
// change and falls away again. Callers queue steps and chain them:
//   pb::screen_fade().FadeIn(0.5f).LoadScene("MainMenu").FadeOut(0.5f);
// Each step begins when the one before has finished. Fades run on unscaled time, so they go on
// while the game is paused. `screen_fade()` is never absent: until a world's fade is installed,
// a stand-in loads scenes at once on the current world and shows no cover.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace pb {

/// What the renderer draws above everything else: a full-window rectangle of `colour` at
/// `alpha` (0 hidden, 1 fully covered). `colour`'s own alpha is not used.
struct FadeCover {
  Colour colour = colours::black;
  float alpha = 0.0f;
  bool visible() const { return alpha > 0.0f; }
};

class ScreenFadeService {
 public:
  virtual ~ScreenFadeService() = default;
  /// The cover's opacity rises to full over `seconds` (0 for at once). Returns this service.
  virtual ScreenFadeService& FadeIn(float seconds) = 0;
  /// The named scene replaces the current one.
  virtual ScreenFadeService& LoadScene(std::string_view scene) = 0;
  /// The cover's opacity falls to zero over `seconds`.
  virtual ScreenFadeService& FadeOut(float seconds) = 0;
  /// The cover as it stands this frame.
  virtual const FadeCover& cover() const = 0;
  /// True while queued steps remain.
  virtual bool busy() const = 0;
};

/// The desktop fade, stepped by its world once a frame. Implements:
///   [x] queued fade-in, scene load and fade-out, one after another, on unscaled time
///   [x] a duration of 0 (or less) finishes in the frame the step begins
///   [x] a fade starts from the cover's opacity at that moment, so a fade-out after a fade-in
///       that was cut short does not jump
///   [x] black cover unless `set_colour` says otherwise; survives scene loads (it is no scene
///       object)
///   [x] the desktop devices take no interface input while the cover is up (DesktopInput)
class DesktopScreenFade final : public ScreenFadeService, public System {
 public:
  /// Joins `world` as one of its systems until destroyed.
  explicit DesktopScreenFade(World& world);
  ~DesktopScreenFade() override;
  DesktopScreenFade(const DesktopScreenFade&) = delete;
  DesktopScreenFade& operator=(const DesktopScreenFade&) = delete;

  ScreenFadeService& FadeIn(float seconds) override;
  ScreenFadeService& LoadScene(std::string_view scene) override;
  ScreenFadeService& FadeOut(float seconds) override;
  const FadeCover& cover() const override { return cover_; }
  bool busy() const override { return !steps_.empty(); }
  void set_colour(Colour colour) { cover_.colour = colour; }

  void frame_update(float dt) override;

 private:
  struct Step {
    enum class Kind { Fade, Load } kind;
    float target = 0.0f;    // Fade: the opacity reached at the end
    float seconds = 0.0f;   // Fade: its length
    std::string scene;      // Load
  };
  void advance(float dt);

  World& world_;
  FadeCover cover_;
  std::deque<Step> steps_;
  bool step_begun_ = false;
  float from_ = 0.0f;
  float elapsed_ = 0.0f;
};

/// Test fake: records each request ("FadeIn(0.5)", "LoadScene(MainMenu)", "FadeOut(0.5)") and
/// does nothing else.
class RecordingScreenFade final : public ScreenFadeService {
 public:
  ScreenFadeService& FadeIn(float seconds) override;
  ScreenFadeService& LoadScene(std::string_view scene) override;
  ScreenFadeService& FadeOut(float seconds) override;
  const FadeCover& cover() const override { return cover_; }
  bool busy() const override { return false; }
  /// The scenes asked for, in order.
  std::vector<std::string> scenes() const;

  std::vector<std::string> calls;

 private:
  FadeCover cover_;
};

/// The current world's fade, else the calling thread's, else the stand-in.
ScreenFadeService& screen_fade();
/// Installs `service` (not owned) for the calling thread; nullptr puts the stand-in back.
void set_screen_fade(ScreenFadeService* service);
/// Installs `service` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_screen_fade(World& world, ScreenFadeService* service);

}  // namespace pb
