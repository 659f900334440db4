/*
 * Isolates each kit test by resetting the process-wide singletons and installing the fixture's own
 * members through the pb setters. Derived fixtures can replace a service or the settings in their
 * constructor or test. The destructor clears the registrations before the members they point to
 * are destroyed, so nothing leaks into the next test.
 */
#pragma once
// A world for the kit's screens: a fresh session record and save folder, kit settings from a
// test asset, and recording stand-ins for every platform service the screens call.
#include <gtest/gtest.h>

#include <string>

#include "kit/Vesk_Settings.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Resources.h"
#include "platform/services/ScreenFade.h"
#include "progress/SaveData.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace test {

class KitFixture : public ::testing::Test {
 protected:
  KitFixture() {
    GameManager::ResetInstance();
    SaveData::Instance = nullptr;
    pb::set_persistent_data_path(dir.path());
    // This may precede set_resources because it only stores the JSON and drops the cached
    // settings; loading waits for the next access.
    set_settings(R"({"type": "Vesk_Settings", "fadeDuration": 0.5, "PlayableLevels": 10})");
    pb::set_resources(&resources);
    pb::set_screen_fade(&fade);
    pb::set_advertising(&ads);
    pb::set_dialogs(&dialogs);
    pb::set_share(&share);
    pb::set_web_browser(&browser);
    pb::set_store_rating(&rating);
    pb::set_app_quit(&quit);
    pb::set_device_info(&device);
  }
  // The body runs before the members are destroyed, so the world's objects are torn down with
  // these services already null.
  ~KitFixture() override {
    pb::set_resources(nullptr);
    pb::set_screen_fade(nullptr);
    pb::set_advertising(nullptr);
    pb::set_dialogs(nullptr);
    pb::set_share(nullptr);
    pb::set_web_browser(nullptr);
    pb::set_store_rating(nullptr);
    pb::set_app_quit(nullptr);
    pb::set_device_info(nullptr);
    Vesk_Settings::ResetInstance();
    SaveData::Instance = nullptr;
    GameManager::ResetInstance();
  }

  /// The kit settings asset the next access loads.
  void set_settings(const std::string& json) {
    resources.assets[Vesk_Settings::ResourcePath] = json;
    Vesk_Settings::ResetInstance();
  }

  // Declared before the world, so the folder outlives it.
  TempDir dir;
  TestWorld world;
  pb::FakeResources resources;
  pb::RecordingScreenFade fade;
  pb::RecordingAdvertising ads;
  pb::RecordingDialogs dialogs;
  pb::RecordingShare share;
  pb::RecordingWebBrowser browser;
  pb::RecordingStoreRating rating;
  pb::RecordingQuit quit;
  pb::FakeDeviceInfo device;
};

}  // namespace test
