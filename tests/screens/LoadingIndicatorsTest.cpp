// The self-animating loading indicators, one frame at a time.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "screens/Loading.h"
#include "screens/SimpleLoading.h"
#include "screens/loadingbar.h"
#include "screens/loadingcolorful.h"
#include "screens/loadingtext.h"
#include "screens/rotatetotate.h"
#include "screens/simplerotate.h"
#include "support/TestWorld.h"

namespace {

class IndicatorTest : public ::testing::Test {
 protected:
  /// An indicator on a widget with a rectangle and an image, created as a scene creates it.
  template <class T>
  T* make(bool with_image = true) {
    // The scope closes as the function returns, after the image and the indicator are both on the
    // object. Callers can therefore use imageComp at once, without running a frame first.
    pb::World::BuildScope build(world);
    pb::Object* o = pb::ui::make_widget(world, "indicator", nullptr);
    if (with_image) o->add<pb::Image>()->fill_method = pb::FillMethod::Radial;
    return o->add<T>();
  }
  // Declared before the world so that it is capturing while the world is built and is destroyed
  // after it.
  pb::LogCapture log;
  test::TestWorld world;
};

TEST_F(IndicatorTest, BarsWrapOnlyFromExactlyFull) {
  struct Case {
    float start, speed;  // speed in fill per second; frames are 1/60 s
    std::vector<float> fills;
  };
  // A speed of 6 adds 6/60 = 0.1 a frame: 0.95 would reach 1.05 and is clamped to 1, the next
  // frame empties it, and the one after shows 0.1. A speed of 0.012 adds 0.0002, so 0.9995 needs
  // three frames to reach 1 and wraps on the fourth.
  const std::vector<Case> cases{
      {0.95f, 6.0f, {1.0f, 0.0f, 0.1f}},          // clamped onto 1, then wraps
      {0.9995f, 0.012f, {0.9997f, 0.9999f, 1.0f, 0.0f}},  // just below 1 grows on until clamped
      {1.0f, 6.0f, {0.0f, 0.1f}},                 // exactly full: wraps on the next frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Fresh bars are made for each case; those of earlier cases stay in the world and go on
    // filling, but nothing reads them again.
    loadingbar* bar = make<loadingbar>();
    loadingbar* colourful = make<loadingcolorful>();
    EXPECT_EQ(bar->imageComp->fill_amount(), 0.0f);  // empty at creation
    for (loadingbar* b : {bar, colourful}) {
      b->imageComp->set_fill_amount(c.start);
      b->speed = c.speed;
    }
    for (float expected : c.fills) {
      world.frames(1);
      EXPECT_NEAR(bar->imageComp->fill_amount(), expected, 1e-5f);
      EXPECT_EQ(colourful->imageComp->fill_amount(), bar->imageComp->fill_amount());
    }
  }
}

TEST_F(IndicatorTest, TextBarShowsThePercentageAndItsWords) {
  auto* bar = make<loadingtext>();
  bar->text = pb::ui::make_widget(world, "percent", nullptr)->add<pb::Text>();
  bar->textNormal = pb::ui::make_widget(world, "words", nullptr)->add<pb::Text>();
  bar->textNormal->set_text("before");
  bar->speed = 0.0f;  // the fill stays where the case puts it
  struct Case {
    float fill;
    const char* percent;
    const char* words;
  };
  // The order matters, because at 0% the words are left as the previous case set them. The
  // percentage is cut, not rounded: 0.335 gives 33 and 0.345 gives 34, where the words change. A
  // fill of 1 wraps within the frame, so it reads 0% and never 100%.
  for (const Case& c : {Case{0.005f, "0%", "before"}, Case{0.2f, "20%", "Loading..."},
                        Case{0.335f, "33%", "Loading..."}, Case{0.345f, "34%", "Downloading..."},
                        Case{0.675f, "67%", "Downloading..."}, Case{0.685f, "68%", "Please wait..."},
                        Case{0.005f, "0%", "Please wait..."}, Case{1.0f, "0%", "Please wait..."}}) {
    SCOPED_TRACE(c.fill);
    bar->imageComp->set_fill_amount(c.fill);
    world.frames(1);
    EXPECT_EQ(bar->text->text, c.percent);
    EXPECT_EQ(bar->textNormal->text, c.words);
  }
  EXPECT_EQ(bar->imageComp->fill_amount(), 0.0f);  // the full bar wrapped
}

TEST_F(IndicatorTest, TheRingFlipsOnTheFrameAfterEachBound) {
  auto* ring = make<Loading>();
  EXPECT_TRUE(ring->up);
  struct Step {
    float fill;
    bool up;
  };
  // Rising adds 0.005 a frame and falling takes 0.01. From 0.296 the ring passes its upper bound
  // at 0.301 with `up` still set, spends one frame turning round with the fill held, then drops to
  // 0.291. The lower bound works the same way: 0.025 falls to 0.015, holds, then rises to 0.02.
  ring->imageComp->set_fill_amount(0.296f);
  for (const Step& s : {Step{0.301f, true}, Step{0.301f, false}, Step{0.291f, false}}) {
    world.frames(1);
    EXPECT_NEAR(ring->imageComp->fill_amount(), s.fill, 1e-5f);
    EXPECT_EQ(ring->up, s.up);
  }
  ring->imageComp->set_fill_amount(0.025f);
  for (const Step& s : {Step{0.015f, false}, Step{0.015f, true}, Step{0.02f, true}}) {
    world.frames(1);
    EXPECT_NEAR(ring->imageComp->fill_amount(), s.fill, 1e-5f);
    EXPECT_EQ(ring->up, s.up);
  }
  // Six frames have run by now, and the ring turned in each of them, including the two where the
  // fill was held: 6 * 200/60 = 20 degrees.
  EXPECT_NEAR(ring->rectComponent->rotation_degrees, 6 * 200.0f / 60.0f, 1e-3f);
}

TEST_F(IndicatorTest, SpinnersTurnEachWay) {
  auto* ccw = make<rotatetotate>(false);
  auto* cw = make<SimpleLoading>(false);
  // At 60 degrees a second each frame turns one degree. A positive angle is counter-clockwise, so
  // the same speed gives 3 on one spinner and -3 on the other.
  ccw->rotateSpeed = cw->rotateSpeed = 60.0f;
  world.frames(3);
  EXPECT_NEAR(ccw->rectComponent->rotation_degrees, 3.0f, 1e-4f);
  EXPECT_NEAR(cw->rectComponent->rotation_degrees, -3.0f, 1e-4f);
}

TEST_F(IndicatorTest, TheSteppingSpinnerHoldsEachPositionUntilTheCountChanges) {
  auto* spinner = make<simplerotate>(false);
  // The running value goes 0.4, 0.8, 1.2, 1.6, and its whole part picks the position, -72 degrees
  // per count: 0, 0, 1, 1.
  spinner->rotateSpeed = 24.0f;  // 0.4 a frame
  std::vector<float> angles;
  for (int frame = 0; frame < 4; ++frame) {
    world.frames(1);
    angles.push_back(spinner->rectComponent->rotation_degrees);
  }
  EXPECT_EQ(angles, (std::vector<float>{0.0f, 0.0f, -72.0f, -72.0f}));
  // The next frame makes this 6.9, still count 6. Five positions fill a turn, so 6 * 72 = 432
  // degrees is the same as 72.
  spinner->currentvalue = 6.5f;  // the sixth count shows the same position as the first
  world.frames(1);
  EXPECT_EQ(spinner->rectComponent->rotation_degrees, -72.0f);
}

TEST_F(IndicatorTest, AnIndicatorWithoutItsImageLogsOnceAndStandsStill) {
  auto* ring = make<Loading>(false);
  world.frames(3);
  EXPECT_EQ(ring->rectComponent->rotation_degrees, 0.0f);
  // With three frames run, a single entry means the fault is reported once and not on each frame.
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.contains("Loading on 'indicator': imageComp"));
}

}  // namespace
