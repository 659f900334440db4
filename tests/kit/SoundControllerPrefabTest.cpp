// The controller as scene code places it, heard through the mixer on the dummy driver.
#include <gtest/gtest.h>

#include "kit/SoundBank.h"
#include "kit/SoundControllerPrefab.h"
#include "kit/Vesk_SoundController.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/core/Object.h"
#include "support/AudioHelpers.h"
#include "support/TestWorld.h"

namespace {

// Creates the sound controller from its prefab, as a scene would, and checks it in two ways. One
// test compares its sources, clips and volumes with the shared sound bank and the kit's constants.
// The other plays sounds and measures what the mixer produced, with a dummy driver in place of a
// real device.
class SoundControllerPrefabTest : public ::testing::Test {
 protected:
  // Members are built in this order, so the audio system and the world exist before the controller
  // is instantiated, and both outlive it.
  pb::MixerAudioSystem audio{{.driver = "dummy", .buffer_frames = 512}};
  test::TestWorld world;
  Vesk_SoundController* controller =
      world.instantiate(kit::MakeSoundControllerPrefab())->get<Vesk_SoundController>();
};

TEST_F(SoundControllerPrefabTest, WiresTheSourcesAndEveryClip) {
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(Vesk_SoundController::Instance(), controller);
  ASSERT_TRUE(controller->bgAudioSource && controller->sfxAudioSource);
  EXPECT_NE(controller->bgAudioSource, controller->sfxAudioSource);
  EXPECT_TRUE(controller->bgAudioSource->loop());
  EXPECT_FALSE(controller->sfxAudioSource->loop());

  const kit::SoundBank& bank = kit::SoundBank::Shared();
  EXPECT_EQ(controller->GamePlayClip, bank.GamePlayMusic);
  EXPECT_EQ(controller->MainMenuClip, bank.MenuMusic);
  EXPECT_EQ(controller->GameSplash, bank.GameSplash);
  EXPECT_EQ(controller->LevelComplete, bank.LevelComplete);
  EXPECT_EQ(controller->LevelFailed, bank.LevelFailed);
  EXPECT_EQ(controller->ButtonPress, bank.ButtonPress);
  EXPECT_EQ(controller->CountDown, bank.CountDown);
  EXPECT_EQ(controller->VirtualItemPurchase, bank.VirtualItemPurchase);
  EXPECT_EQ(controller->MainMenuVolume, kit::kMainMenuVolume);
  EXPECT_EQ(controller->GamePlayVolume, kit::kGamePlayVolume);
}

TEST_F(SoundControllerPrefabTest, MenuMusicAndAButtonAreHeard) {
  audio.capture_mix(true);
  controller->PlayMusicLoop(SoundType::MenuMusic);
  // The mix arrives as the driver runs, so the test waits for enough of it before measuring.
  ASSERT_TRUE(audio.wait_for_captured(pb::AudioClip::kSampleRate / 2, 5.0));
  EXPECT_GT(pb::rms_of(audio.captured()), 0.01f);

  audio.capture_mix(true);
  // The music is paused before the click, so the peak measured below comes from the click.
  controller->PauseMusicLoop();
  controller->PlaySingleSFX(SoundType::ButtonPressed);
  ASSERT_TRUE(audio.wait_for_captured(pb::AudioClip::kSampleRate / 4, 5.0));
  EXPECT_GT(pb::peak_of(audio.captured()), 0.1f);  // the click, over paused music
}

}  // namespace
