/*
 * Turns menu buttons into scene changes, panel switches and calls to platform services. Both play
 * buttons go through play, which stores the mode in GameManager; LoadNextScene reads it back from
 * there to choose the destination. StartLoadNextScene blocks a second start while the first is
 * under way. Both ways of resetting progress end in the same free function, which works on the
 * shared SaveData::Instance.
 */
#include "kit/Vesk_MainMenu.h"

#include "kit/KitScreen.h"
#include "kit/Vesk_Settings.h"
#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

void Vesk_MainMenu::awake() {
  GameManager::Instance().InitializeGame();
  if (!pb::advertising().IsConsentRecorded()) PrivacyDialogue();
  InitializeAds();
}

// FirstLaunch lives in GameManager rather than in the menu, so it survives the menu being rebuilt:
// the first call only clears it, and later calls show the banner and the interstitial.
void Vesk_MainMenu::InitializeAds() {
  // play later copies this into SessionStartScene.
  CurrentScene = Scenes::MainMenu;
  GameManager& gm = GameManager::Instance();
  if (gm.FirstLaunch) {
    gm.FirstLaunch = false;
    return;
  }
  pb::advertising().ShowBanner();
  pb::advertising().ShowInterstitial();
}

void Vesk_MainMenu::start() {
  InitializeScene();
  kit::PlayMusic(SoundType::MenuMusic);
}

void Vesk_MainMenu::InitializeScene() {
  FadeDuration = Vesk_Settings::GetFadeDuration();
  show(SettingsScreen, "SettingsScreen", false);
}

// A missing panel is reported on every call and otherwise ignored, so the rest of the button's
// work still happens.
void Vesk_MainMenu::show(const pb::Handle<pb::Object>& panel, const char* field, bool shown) {
  if (pb::Object* o = panel.get())
    o->set_active(shown);
  else
    kit::ReportField(*this, "Vesk_MainMenu", field, "is not set");
}

void Vesk_MainMenu::PlayLevelsMode() { play(GameMode::LevelMode); }
void Vesk_MainMenu::PlaySurvivalMode() { play(GameMode::SurvivalMode); }

void Vesk_MainMenu::play(GameMode mode) {
  if (StartLoadNextScene) return;
  ButtonPressed();
  StartLoadNextScene = true;
  GameManager& gm = GameManager::Instance();
  gm.SessionStartScene = CurrentScene;
  // Has to be stored before LoadNextScene, which takes the mode from GameManager and not as an
  // argument.
  gm.CurrentGameMode = mode;
  LoadNextScene();
}

void Vesk_MainMenu::LoadNextScene() {
  const bool survival = GameManager::Instance().CurrentGameMode == GameMode::SurvivalMode;
  const Scenes destination = survival ? SurvivalModeScene : NextScene;
  // Picked together with the destination, so that a report names the setting that was actually
  // used.
  const char* field = survival ? "SurvivalModeScene" : "NextScene";
  // A bad destination is reported and the player may choose again rather than find the menu dead.
  if (!kit::MoveOnTo(*this, "Vesk_MainMenu", field, destination, EnableLoadingScreen, FadeDuration))
    StartLoadNextScene = false;
}

void Vesk_MainMenu::ShareGame() {
  ButtonPressed();
  const std::string store = Vesk_Settings::IsAmazonDevice() ? "Amazon AppStore" : "Google Play Store";
  // Gives a first line such as "Name - Google Play Store", with ShareMessage on the line below.
  const std::string text = pb::device_info().ProductName() + " - " + store + "\n" + ShareMessage;
  const std::string url = Vesk_Settings::GetRateUsURL();
  pb::share().SetPopoverToLastTouch();
  // The callback is a static member and holds no menu pointer, so the answer may arrive after this
  // menu has been destroyed.
  pb::share().Share(text, url, &Vesk_MainMenu::FinishedSharing);
}

void Vesk_MainMenu::FinishedSharing(pb::ShareResult result) {
  if (result == pb::ShareResult::Closed) return;
  pb::dialogs().ShowAlert("Share Successfull", "Thank you for sharing our game.", "Ok");
}

void Vesk_MainMenu::RateGame() {
  if (Vesk_Settings::IsAmazonDevice())
    pb::web_browser().OpenURL(Vesk_Settings::GetRateUsURL());
  else
    pb::store_rating().RequestRating();
}

void Vesk_MainMenu::OpenMoreGames() {
  ButtonPressed();
  pb::web_browser().OpenURL(Vesk_Settings::GetMoreGamesURL());
}

void Vesk_MainMenu::OpenPrivacyURL() {
  ButtonPressed();
  pb::web_browser().OpenURL(kPrivacyPolicyURL);
}

void Vesk_MainMenu::IAgree() {
  ButtonPressed();
  // Recorded before the panel is touched, so an unset PrivacyScreen costs a report but not the
  // player's answer.
  pb::advertising().SetUserConsent(true);
  show(PrivacyScreen, "PrivacyScreen", false);
}

// Serves awake as well as the button, so the press sound also plays when the panel opens by
// itself.
void Vesk_MainMenu::PrivacyDialogue() {
  ButtonPressed();
  show(PrivacyScreen, "PrivacyScreen", true);
}

void Vesk_MainMenu::OpenSettingsScreen() {
  ButtonPressed();
  show(SettingsScreen, "SettingsScreen", true);
}

void Vesk_MainMenu::CloseSettingsScreen() {
  ButtonPressed();
  show(SettingsScreen, "SettingsScreen", false);
}

// These two only make the sound; no panel is switched, and quitting goes through ExitGame.
void Vesk_MainMenu::OpenExitScreen() { ButtonPressed(); }
void Vesk_MainMenu::CloseExitScreen() { ButtonPressed(); }

void Vesk_MainMenu::ExitGame() { pb::app_quit().Quit(); }

namespace {
// The order matters: the old record is dropped first, and a default one is in place before
// LoadGame runs, so loading does not start from the old values. Code that kept its own shared_ptr
// to the earlier record would still see the old progress.
void reset_progress() {
  SaveData::Instance = nullptr;
  SaveLoadManager::ResetSavedGame();
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
}
}  // namespace

void Vesk_MainMenu::ResetGame() { reset_progress(); }

void Vesk_MainMenu::AskResetGame() {
  // The answer may come after the menu is gone; the reset needs nothing of it.
  pb::dialogs().ShowDialog(kResetTitle, kResetMessage, {kResetConfirm, kResetCancel},
                           [](const std::string& caption) {
                             // The answer is matched by caption, so the same constant must serve
                             // as button text and as key. Anything else, Cancel included, leaves
                             // progress alone.
                             if (caption == kResetConfirm) reset_progress();
                           });
}

void Vesk_MainMenu::ButtonPressed() { kit::PlaySound(SoundType::ButtonPressed); }
