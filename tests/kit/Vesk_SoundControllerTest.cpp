// The sound controller's requests, its single instance and the availability test. The sources
// run without an audio device here (same play state, on a real-time clock); the prefab test
// below plays through the mixer.
#include <gtest/gtest.h>

#include "kit/Vesk_SoundController.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/AudioHelpers.h"
#include "support/TestWorld.h"

namespace {

using Clip = Vesk_SoundController::Clip;

// Fixture that starts each test with one live controller in its own world. Music requests go to
// bgAudioSource and single sounds to sfxAudioSource, so tests compare the clip, play state and
// position of each. Positions advance in real time, which is why tests sleep between requests: a
// position at or above the time slept means the sound went on, one below it means a restart.
class SoundControllerTest : public ::testing::Test {
 protected:
  /// A controller as a designer would set it up: looping music source, one clip per field.
  Vesk_SoundController* make_controller(pb::World& w) {
    pb::World::BuildScope build(w);  // awake once everything is in place, as in a scene
    pb::Object* o = w.create_object("SoundController");
    auto* bg = o->add<pb::AudioSource>();
    bg->set_loop(true);
    auto* sfx = o->add<pb::AudioSource>();
    auto* c = o->add<Vesk_SoundController>();
    c->bgAudioSource = bg;
    c->sfxAudioSource = sfx;
    c->GamePlayClip = play;
    c->MainMenuClip = menu;
    c->GameSplash = splash;
    c->LevelComplete = complete;
    c->LevelFailed = failed;
    c->ButtonPress = button;
    c->CountDown = countdown;
    c->VirtualItemPurchase = purchase;
    // The two volumes differ, so music started with the other track's volume is noticed.
    c->MainMenuVolume = 0.6f;
    c->GamePlayVolume = 0.4f;
    return c;
  }

  // Follows the controller's field, so it must not be used after a test has cleared that field or
  // destroyed the controller.
  pb::AudioSource& bg() const { return *controller->bgAudioSource; }
  pb::AudioSource& sfx() const { return *controller->sfxAudioSource; }

  // Each kind has its own clip object. The tests compare pointers, so a request that picks the
  // wrong field cannot pass.
  Clip menu = test::constant_clip(0.1f, 3.0, "menu");
  Clip play = test::constant_clip(0.1f, 3.0, "play");
  Clip splash = test::constant_clip(0.1f, 3.0, "splash");
  Clip complete = test::constant_clip(0.1f, 3.0, "complete");
  Clip failed = test::constant_clip(0.1f, 3.0, "failed");
  Clip button = test::constant_clip(0.1f, 3.0, "button");
  Clip countdown = test::constant_clip(0.1f, 3.0, "countdown");
  Clip purchase = test::constant_clip(0.1f, 3.0, "purchase");

  test::TestWorld world;
  // Must stay the last member: its initializer uses world and all the clips, and members are
  // initialized in the order they are declared.
  Vesk_SoundController* controller = make_controller(world);
};

TEST_F(SoundControllerTest, TheFirstControllerIsTheInstanceAndOutlivesSceneLoads) {
  EXPECT_EQ(Vesk_SoundController::Instance(), controller);
  EXPECT_TRUE(controller->object().is_kept_across_loads());
  controller->PlayMusicLoop(SoundType::MenuMusic);
  // Lets the music move on by at least 0.05 seconds, so that a restart during the visits below
  // would show in the position.
  test::sleep_seconds(0.05);

  // Every visit to a scene that holds a controller makes a copy; the copy goes at once and the
  // menu's music request finds the first controller still playing.
  world.register_scene("Menu", [&](pb::World& w) { make_controller(w); });
  for (int visit = 0; visit < 2; ++visit) {
    // The builder makes a second controller while the first is still alive, so the copy has to
    // give way and Instance() must go on returning the first.
    world.load_scene_now("Menu");
    Vesk_SoundController::Instance()->PlayMusicLoop(SoundType::MenuMusic);
    // Destruction is carried out at the end of a frame, so the copy is gone, and the object count
    // back to 1, only after this.
    world.frames(1);
    EXPECT_EQ(Vesk_SoundController::Instance(), controller);
    EXPECT_EQ(world.object_count(), 1u);
  }
  EXPECT_EQ(bg().clip(), menu);
  EXPECT_GE(bg().position(), 0.05);  // one music track, never restarted
}

// The copy is already marked for destruction when make_controller() returns, before any frame has
// run, and it never asks to be kept across loads.
TEST_F(SoundControllerTest, ACopyMadeWhileOneLivesIsDestroyedAtCreation) {
  Vesk_SoundController* copy = make_controller(world);
  EXPECT_TRUE(copy->object().is_pending_destroy());
  EXPECT_FALSE(copy->object().is_kept_across_loads());
  // After this frame the copy no longer exists and its pointer must not be used.
  world.frames(1);
  EXPECT_EQ(Vesk_SoundController::Instance(), controller);
  EXPECT_FALSE(controller->object().is_pending_destroy());
}

TEST_F(SoundControllerTest, AvailabilityFollowsTheControllersLife) {
  EXPECT_TRUE(GameManager::IsSFXControllerAvailable());
  world.destroy(&controller->object());
  EXPECT_TRUE(GameManager::IsSFXControllerAvailable());  // destruction lands at frame end
  // Carries out the pending destruction; the controller member points to nothing valid from here
  // on.
  world.frames(1);
  EXPECT_FALSE(GameManager::IsSFXControllerAvailable());
  EXPECT_FALSE(Vesk_SoundController::Instance());

  // Once gone, the next controller made takes over.
  Vesk_SoundController* next = make_controller(world);
  EXPECT_EQ(Vesk_SoundController::Instance(), next);
  EXPECT_TRUE(GameManager::IsSFXControllerAvailable());
}

// Does not use the fixture, which would already have made a controller.
TEST(SoundControllerAvailability, IsFalseBeforeAnyControllerExists) {
  test::TestWorld world;  // a fresh run: every earlier controller went with its world
  EXPECT_FALSE(GameManager::IsSFXControllerAvailable());
}

TEST_F(SoundControllerTest, PlayMusicLoopStartsTheChosenMusicAtItsVolume) {
  struct Case {
    SoundType kind;
    Clip clip;
    float volume;
  };
  for (const Case& c :
       {Case{SoundType::MenuMusic, menu, 0.6f}, Case{SoundType::GamePlayMusic, play, 0.4f}}) {
    // Needed between the rounds, since PlayMusicLoop() leaves music that is playing alone and the
    // second case would still find the first clip.
    controller->StopMusicLoop();
    controller->PlayMusicLoop(c.kind);
    EXPECT_TRUE(bg().is_playing());
    EXPECT_EQ(bg().clip(), c.clip);
    EXPECT_EQ(bg().volume(), c.volume);
  }
  EXPECT_TRUE(bg().loop());  // the source's own setting is left alone
}

// Sound effects and a number outside the list must not even assign a clip, let alone start the
// source.
TEST_F(SoundControllerTest, PlayMusicLoopIgnoresKindsThatAreNotMusic) {
  for (auto kind : {SoundType::GameSplash, SoundType::ButtonPressed, SoundType::CountDown,
                    static_cast<SoundType>(42)}) {
    controller->PlayMusicLoop(kind);
    EXPECT_FALSE(bg().is_playing());
    EXPECT_EQ(bg().clip(), nullptr);
  }
}

// Asks once for the same track and once for the other. Neither may change clip, volume or
// position, so switching tracks needs a StopMusicLoop() first.
TEST_F(SoundControllerTest, PlayMusicLoopLeavesPlayingMusicAloneWhicheverTrackIsAsked) {
  controller->PlayMusicLoop(SoundType::MenuMusic);
  test::sleep_seconds(0.1);
  controller->PlayMusicLoop(SoundType::MenuMusic);
  controller->PlayMusicLoop(SoundType::GamePlayMusic);
  EXPECT_EQ(bg().clip(), menu);
  EXPECT_EQ(bg().volume(), 0.6f);
  EXPECT_GE(bg().position(), 0.1);  // not restarted
}

TEST_F(SoundControllerTest, AfterAPausePlayMusicLoopRestartsWhereUnpauseWouldResume) {
  controller->PlayMusicLoop(SoundType::MenuMusic);
  test::sleep_seconds(0.1);
  controller->PauseMusicLoop();
  EXPECT_FALSE(bg().is_playing());
  // The position at the pause is the mark for both ways on: resuming must be at or past it, a
  // fresh start below it.
  const double held = bg().position();
  ASSERT_GE(held, 0.1);

  controller->UnpauseMusicLoop();
  EXPECT_TRUE(bg().is_playing());
  EXPECT_GE(bg().position(), held);

  // Paused again so that PlayMusicLoop() meets the same state as UnpauseMusicLoop() did. A paused
  // source does not count as playing, so the request is accepted and starts from the beginning.
  controller->PauseMusicLoop();
  controller->PlayMusicLoop(SoundType::MenuMusic);
  EXPECT_TRUE(bg().is_playing());
  EXPECT_LT(bg().position(), held);

  controller->StopMusicLoop();
  EXPECT_FALSE(bg().is_playing());
  // Stopping gives up the held place, so there is nothing left to resume and the source stays
  // silent.
  controller->UnpauseMusicLoop();
  EXPECT_FALSE(bg().is_playing());
}

// The requests follow each other without a stop, so each new clip must replace one that is still
// playing. The music source stays untouched throughout.
TEST_F(SoundControllerTest, PlaySingleSFXPlaysTheClipOfEachKind) {
  const std::pair<SoundType, Clip> cases[] = {
      {SoundType::GameSplash, splash},   {SoundType::LevelComplete, complete},
      {SoundType::LevelFailed, failed},  {SoundType::ButtonPressed, button},
      {SoundType::CountDown, countdown}, {SoundType::VirtualItemPurchased, purchase}};
  for (const auto& [kind, clip] : cases) {
    controller->PlaySingleSFX(kind);
    EXPECT_EQ(sfx().clip(), clip) << clip->name();
    EXPECT_TRUE(sfx().is_playing()) << clip->name();
  }
  EXPECT_FALSE(bg().is_playing());
}

TEST_F(SoundControllerTest, ANewSingleSoundCutsTheLastOneShortAndStartsOver) {
  controller->PlaySingleSFX(SoundType::ButtonPressed);
  test::sleep_seconds(0.1);
  controller->PlaySingleSFX(SoundType::ButtonPressed);
  EXPECT_TRUE(sfx().is_playing());
  // Had the first sound simply run on, its position would be at least the 0.1 seconds slept.
  EXPECT_LT(sfx().position(), 0.1);
}

// A kind with no single sound leaves the source's clip as it was but still plays it. What is heard
// thus depends on the request before.
TEST_F(SoundControllerTest, PlaySingleSFXWithAMusicKindReplaysTheLastClip) {
  controller->PlaySingleSFX(SoundType::MenuMusic);  // no clip yet: nothing plays
  EXPECT_FALSE(sfx().is_playing());

  controller->PlaySingleSFX(SoundType::LevelFailed);
  test::sleep_seconds(0.1);
  // The last value matches no kind and is treated the same way. Each round must set the position
  // back, or it would pass 0.1.
  for (auto kind : {SoundType::MenuMusic, SoundType::GamePlayMusic, static_cast<SoundType>(-1)}) {
    controller->PlaySingleSFX(kind);
    EXPECT_EQ(sfx().clip(), failed);
    EXPECT_TRUE(sfx().is_playing());
    EXPECT_LT(sfx().position(), 0.1);
  }
  EXPECT_FALSE(bg().is_playing());
}

// Clears one field after another on a live controller. Each request has to check its fields when
// called, log the missing name and return without playing.
TEST_F(SoundControllerTest, UnsetFieldsSkipTheRequestWithAnError) {
  pb::LogCapture log;
  controller->ButtonPress = nullptr;
  controller->PlaySingleSFX(SoundType::ButtonPressed);
  EXPECT_FALSE(sfx().is_playing());
  EXPECT_TRUE(log.contains("Vesk_SoundController on 'SoundController': ButtonPress is not set"));

  controller->MainMenuClip = nullptr;
  controller->PlayMusicLoop(SoundType::MenuMusic);
  EXPECT_FALSE(bg().is_playing());
  EXPECT_TRUE(log.contains("MainMenuClip is not set"));

  // With the source gone, all four music requests are made, since each would otherwise use the
  // null pointer. bg() cannot be used from here on.
  controller->bgAudioSource = nullptr;
  controller->PlayMusicLoop(SoundType::GamePlayMusic);
  controller->PauseMusicLoop();
  controller->UnpauseMusicLoop();
  controller->StopMusicLoop();
  EXPECT_TRUE(log.contains("bgAudioSource is not set"));

  // The clip for this request is still set, so the error has to name the source.
  controller->sfxAudioSource = nullptr;
  controller->PlaySingleSFX(SoundType::GameSplash);
  EXPECT_TRUE(log.contains("sfxAudioSource is not set"));
}

}  // namespace
