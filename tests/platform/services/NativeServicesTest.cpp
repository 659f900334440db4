// Resources, the device model and the web address check.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/NativeServices.h"
#include "platform/services/Resources.h"
#include "support/TempDir.h"

namespace {

TEST(ResourcesTest, ReadsJsonUnderTheRootAndRefusesPathsThatClimbOut) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("Kit"));
  test::write_file(dir.file("Kit/Master.json"), "{\"a\": 1}");
  test::write_file(dir.file("secret.json"), "{}");
  pb::DesktopResources res;
  // The root is the Kit folder, so secret.json really exists one level above it: "../secret" is
  // refused for its path, not for a missing file.
  res.set_root(dir.path() + "/Kit");
  // Load takes the name without its .json ending, and an empty optional stands for a missing file
  // and a refused path alike.
  EXPECT_EQ(res.Load("Master"), std::optional<std::string>("{\"a\": 1}"));
  EXPECT_FALSE(res.Load("Missing"));
  EXPECT_FALSE(res.Load("../secret"));
  EXPECT_FALSE(res.Load("/etc/passwd"));
}

TEST(ResourcesTest, TheShippedKitSettingsAssetIsFound) {
  // No root is set, so the default one has to lead to the asset.
  pb::DesktopResources res;
  EXPECT_TRUE(res.Load("ParvelDevKit/ParvelMaster"));
}

TEST(DeviceInfoTest, ASetModelWinsOverTheMachinesName) {
  pb::DesktopDeviceInfo info;
  EXPECT_FALSE(info.DeviceModel().empty());
  info.set_model("Fire HD 10 (amazon)");
  EXPECT_EQ(info.DeviceModel(), "Fire HD 10 (amazon)");
}

TEST(WebAddressTest, OnlyPlainWebAddressesPass) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=a.b", true},
      {"http://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://a.org/x y", false},
      {"https://a.org/\n--flag", false},
      {"-https://a.org", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pb::is_web_address(c.url), c.ok) << c.url;
}

}  // namespace
