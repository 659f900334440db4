/*
 * Builds a prefab whose setup function adds two audio sources and a controller to the root object,
 * then hands the controller both sources and its clips from the shared bank.
 */
#include "kit/SoundControllerPrefab.h"

#include "kit/SoundBank.h"
#include "kit/Vesk_SoundController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"

namespace kit {

pb::Prefab MakeSoundControllerPrefab() {
  return {"Vesk_SoundController", [](pb::Object& root) {
            auto* bg = root.add<pb::AudioSource>();
            bg->group = pb::AudioGroup::Music;  // the music volume, not the effects one
            bg->set_loop(true);
            auto* sfx = root.add<pb::AudioSource>();
            // The bank is built on the first call and reused after that, so controllers from
            // repeated setups refer to the same clips.
            const SoundBank& bank = SoundBank::Shared();
            auto* c = root.add<Vesk_SoundController>();
            c->bgAudioSource = bg;
            c->sfxAudioSource = sfx;
            c->GamePlayClip = bank.GamePlayMusic;
            c->MainMenuClip = bank.MenuMusic;
            c->GameSplash = bank.GameSplash;
            c->LevelComplete = bank.LevelComplete;
            c->LevelFailed = bank.LevelFailed;
            c->ButtonPress = bank.ButtonPress;
            c->CountDown = bank.CountDown;
            c->VirtualItemPurchase = bank.VirtualItemPurchase;
            // No volume is set on the sources here; the controller receives one level for each
            // music clip.
            c->MainMenuVolume = kMainMenuVolume;
            c->GamePlayVolume = kGamePlayVolume;
          }};
}

}  // namespace kit
