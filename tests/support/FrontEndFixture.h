#pragma once
// A world for the front-end screens and the kit store: a fresh session and save record, a save
// folder of its own, recording advertising and dialog services, the log captured, and a sound
// controller whose sources tell which sound was asked for last.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kit/Vesk_SoundController.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "support/AudioHelpers.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace test {

class FrontEndFixture : public ::testing::Test {
 protected:
  using Clip = Vesk_SoundController::Clip;

  FrontEndFixture() {
    GameManager::ResetInstance();
    pb::set_persistent_data_path(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
    pb::set_advertising(&ads);
    pb::set_dialogs(&dialogs);
  }
  ~FrontEndFixture() override {
    pb::set_advertising(nullptr);
    pb::set_dialogs(nullptr);
  }

  /// A sound controller as a scene would carry it; it outlives scene loads.
  Vesk_SoundController* make_sound_controller() {
    pb::World::BuildScope build(world);
    pb::Object* o = world.create_object("SoundController");
    auto* c = o->add<Vesk_SoundController>();
    c->bgAudioSource = o->add<pb::AudioSource>();
    c->sfxAudioSource = o->add<pb::AudioSource>();
    c->MainMenuClip = menu_clip;
    c->GamePlayClip = play_clip;
    c->ButtonPress = button_clip;
    c->VirtualItemPurchase = purchase_clip;
    return c;
  }
  /// The clip the single-sound source was last given (nullptr when none was asked for).
  Clip last_sound() const {
    auto c = Vesk_SoundController::Instance();
    return c ? c->sfxAudioSource->clip() : nullptr;
  }

  /// A label under `parent` (or a root object).
  pb::Text* label(const char* name, pb::Object* parent = nullptr) {
    return pb::ui::make_widget(world, name, parent ? &parent->transform() : nullptr)->add<pb::Text>();
  }
  /// A widget object under `parent`, active or not.
  pb::Object* widget(const char* name, pb::Object* parent = nullptr, bool active = true) {
    pb::Object* o = pb::ui::make_widget(world, name, parent ? &parent->transform() : nullptr);
    o->set_active(active);
    return o;
  }

  /// Registers empty scenes under the names the screens load, so a test sees where they lead.
  void register_destinations() {
    for (const char* name : {"SplashScreen", "MainMenu", "ModSelection", "PlayerSelection", "gameScene"})
      if (!world.has_scene(name)) world.register_scene(name, [](pb::World&) {});
  }
  /// The scene loaded once the current frame is over.
  std::string scene_after_frame() {
    world.frames(1);
    return world.scene_name();
  }

  std::string save_path() const { return dir.file("SaveFile.json"); }
  /// UserCoins in the file on disk; -1 when there is no file.
  int coins_on_disk() const {
    const std::string text = read_file(save_path());
    if (text.empty()) return -1;
    return nlohmann::json::parse(text)["UserCoins"].get<int>();
  }
  bool logged_error(std::string_view fragment) const {
    for (const auto& e : log.entries())
      if (e.level == pb::LogLevel::Error && e.text.find(fragment) != std::string::npos) return true;
    return false;
  }

  Clip menu_clip = constant_clip(0.1f, 3.0, "menu");
  Clip play_clip = constant_clip(0.1f, 3.0, "play");
  Clip button_clip = constant_clip(0.1f, 3.0, "button");
  Clip purchase_clip = constant_clip(0.1f, 3.0, "purchase");

  TempDir dir;
  pb::RecordingAdvertising ads;
  pb::RecordingDialogs dialogs;
  pb::LogCapture log;
  TestWorld world;
};

}  // namespace test
