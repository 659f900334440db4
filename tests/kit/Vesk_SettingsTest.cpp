// The kit settings: loading, the brand addresses and the Amazon device test.
#include <gtest/gtest.h>

#include "kit/KitFixture.h"
#include "kit/Vesk_Settings.h"

namespace {

class VeskSettingsTest : public test::KitFixture {
 protected:
  // Gives an asset with nothing but the brand in it, then lets InitializeMaster() fill in the
  // addresses that follow from it. The brand is passed by its enumerator name.
  void brand(const char* android) {
    set_settings(std::string(R"({"type": "Vesk_Settings", "AndroidBrand": ")") + android + "\"}");
    Vesk_Settings::InitializeMaster();
  }
};

TEST_F(VeskSettingsTest, WithNoAssetTheFirstAccessGivesOneEmptyObjectForTheRun) {
  // Emptying the resources is not enough by itself: an instance that already exists would go on
  // being returned, so it is reset as well.
  resources.assets.clear();
  Vesk_Settings::ResetInstance();
  Vesk_Settings& s = Vesk_Settings::Instance();
  EXPECT_EQ(&s, &Vesk_Settings::Instance());
  EXPECT_EQ(s.AndroidBrand, AndroidBrandNames::Brand1);
  EXPECT_EQ(s.IOSBrand, IOSBrandNames::Brimo);
  EXPECT_EQ(Vesk_Settings::GetFadeDuration(), 0.0f);
  EXPECT_EQ(Vesk_Settings::GetPlayAbleLevels(), 0);
  EXPECT_EQ(Vesk_Settings::GetMaxPlayers(), 0);
  EXPECT_FALSE(Vesk_Settings::GetLevelLockStatus());
  EXPECT_FALSE(Vesk_Settings::GetPlayerLockStatus());
  EXPECT_TRUE(Vesk_Settings::GetFacebookURL().empty());
  EXPECT_TRUE(Vesk_Settings::GetPrivacyPolicyURl().empty());
  // Later calls do not look for the asset again: the first caller decided.
  resources.assets[Vesk_Settings::ResourcePath] = R"({"type": "Vesk_Settings", "fadeDuration": 2})";
  EXPECT_EQ(Vesk_Settings::GetFadeDuration(), 0.0f);
  // One request over all the calls above, so a failed search is remembered just like a successful
  // one.
  EXPECT_EQ(resources.requests.size(), 1u);
}

TEST_F(VeskSettingsTest, AnAssetOfAnotherTypeOrNotJsonCountsAsMissing) {
  // In order: a different type name, text that does not parse, an array in place of an object, a
  // type that is not a string, and a number beyond the range of a double. Each must end in the
  // default values and not in an exception.
  for (const char* text : {R"({"type": "SomethingElse", "fadeDuration": 2})", "not json", "[1, 2]",
                           R"({"type": 5, "fadeDuration": 2})", R"({"type": "Vesk_Settings", "x": 1e400})"}) {
    set_settings(text);
    EXPECT_EQ(Vesk_Settings::GetFadeDuration(), 0.0f) << text;
  }
}

TEST_F(VeskSettingsTest, ValuesThatDoNotFitAreLeftOut) {
  // 1e39 is above the largest float, about 3.4e38, and the two counts do not fit a 32-bit int.
  // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 32 bits, so the range has to be
  // checked before the conversion.
  set_settings(R"({"type": "Vesk_Settings", "fadeDuration": 1e39, "maxPlayers": 99999999999,
                  "PlayableLevels": -99999999999, "AndroidBrand": 4294967297})");
  EXPECT_EQ(Vesk_Settings::GetFadeDuration(), 0.0f);
  EXPECT_EQ(Vesk_Settings::GetMaxPlayers(), 0);
  EXPECT_EQ(Vesk_Settings::GetPlayAbleLevels(), 0);
  EXPECT_EQ(Vesk_Settings::Instance().AndroidBrand, AndroidBrandNames::Brand1);
}

// A value out of range, or of the wrong kind, is left out with a warning naming the field: a fade
// that never ends held the splash screen for good, a negative level count blanked every arena card.
TEST_F(VeskSettingsTest, ValuesOutOfRangeAreLeftOutWithAWarning) {
  struct Case {
    // One JSON member as text, placed in the object behind the type. The three figures after it
    // are the values the getters must give, 0 being the default of a field that was left out.
    const char* field;
    float fade;
    int levels;
    int players;
    const char* warning;  // nullptr: none
  };
  // The limits themselves are allowed: a fade of 10 seconds and a level count of 0 pass without a
  // warning.
  const Case cases[] = {
      {R"("fadeDuration": 1e30)", 0.0f, 0, 0, "fadeDuration 1e+30 is outside 0 to 10 seconds"},
      {R"("fadeDuration": -0.5)", 0.0f, 0, 0, "fadeDuration -0.5 is outside 0 to 10 seconds"},
      {R"("fadeDuration": "slow")", 0.0f, 0, 0, R"(fadeDuration "slow" is not a number of seconds)"},
      {R"("fadeDuration": 10)", 10.0f, 0, 0, nullptr},
      {R"("PlayableLevels": -1)", 0.0f, 0, 0, "PlayableLevels -1 is below 0"},
      {R"("PlayableLevels": 2.5)", 0.0f, 0, 0, "PlayableLevels 2.5 is not a whole number"},
      {R"("PlayableLevels": 0)", 0.0f, 0, 0, nullptr},
      {R"("maxPlayers": -3)", 0.0f, 0, 0, "maxPlayers -3 is below 0"},
      {R"("maxPlayers": 4)", 0.0f, 0, 4, nullptr},
      {R"("enableLevelLocking": "yes")", 0.0f, 0, 0, R"(enableLevelLocking "yes" is not true or false)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    // A new capture for each case, opened before the settings are replaced, so the entries belong
    // to this case alone.
    pb::LogCapture log;
    set_settings(std::string(R"({"type": "Vesk_Settings", )") + k.field + "}");
    EXPECT_EQ(Vesk_Settings::GetFadeDuration(), k.fade);
    EXPECT_EQ(Vesk_Settings::GetPlayAbleLevels(), k.levels);
    EXPECT_EQ(Vesk_Settings::GetMaxPlayers(), k.players);
    if (k.warning) {
      // Exactly one warning although three getters are called, which shows that the asset is not
      // read anew on each access. As an ASSERT it also keeps entries()[0] from being read on an
      // empty list.
      ASSERT_EQ(log.entries().size(), 1u);
      EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Warning);
      EXPECT_NE(log.entries()[0].text.find(k.warning), std::string::npos) << log.entries()[0].text;
    } else {
      EXPECT_TRUE(log.entries().empty());
    }
  }
}

TEST_F(VeskSettingsTest, TheShippedAssetHoldsTheGamesSettings) {
  pb::set_resources(nullptr);  // the desktop resources: the asset under assets/Resources
  // Drops the instance made from the fixture's resources; otherwise the shipped asset would not be
  // read.
  Vesk_Settings::ResetInstance();
  // Lower bounds instead of exact values, so the asset can be tuned without touching this test.
  EXPECT_GT(Vesk_Settings::GetFadeDuration(), 0.0f);
  EXPECT_GE(Vesk_Settings::GetPlayAbleLevels(), 1);
}

TEST_F(VeskSettingsTest, BrandAddresses) {
  // The store identifiers are static and outlive the test, so they are kept here and put back at
  // the end. The checks in between are EXPECTs: a failing ASSERT would return early and leave the
  // test values to later tests.
  const std::string android = NativeServicesConfig::AndroidStoreIdentifier;
  const std::string ios = NativeServicesConfig::IOSStoreIdentifier;
  // Has to come before brand(), because InitializeMaster() builds the store addresses from these
  // identifiers.
  NativeServicesConfig::AndroidStoreIdentifier = "com.test.game";
  NativeServicesConfig::IOSStoreIdentifier = "123";
  struct Case {
    const char* brand;
    const char* like;
    const char* amazon;
    const char* privacy;
  };
  // The first two brands share a privacy address and the third has its own, while the like and
  // Amazon addresses differ for each.
  const Case cases[] = {
      {"Brand1", "Something", "something", Vesk_Settings::kPrivacyBrand12},
      {"Brand2", "Something2", "something2", Vesk_Settings::kPrivacyBrand12},
      {"Brand3", "Something3", "something3", Vesk_Settings::kPrivacyBrand3},
  };
  for (const auto& c : cases) {
    brand(c.brand);
    const Vesk_Settings& s = Vesk_Settings::Instance();
    EXPECT_EQ(Vesk_Settings::GetFacebookURL(), c.like) << c.brand;
    EXPECT_EQ(s.AmazonRateusURL, c.amazon) << c.brand;
    EXPECT_EQ(Vesk_Settings::GetPrivacyPolicyURl(), c.privacy) << c.brand;
    // The two store addresses depend on the identifiers and not on the brand, so they are the same
    // in every round.
    EXPECT_EQ(s.GoogleRateusURL, "https://play.google.com/store/apps/details?id=com.test.game");
    EXPECT_EQ(s.IOSRateusURL, "https://apps.apple.com/us/app/id123");
  }
  // Running it again changes nothing.
  const Vesk_Settings before = Vesk_Settings::Instance();
  // `before` is a copy, not a reference, so it keeps the old texts. An address that was appended
  // to instead of rebuilt would grow on this second run and show up here.
  Vesk_Settings::InitializeMaster();
  EXPECT_EQ(Vesk_Settings::Instance().MoreGamesURL, before.MoreGamesURL);
  EXPECT_EQ(Vesk_Settings::Instance().PrivacyURL, before.PrivacyURL);
  EXPECT_EQ(Vesk_Settings::Instance().GoogleRateusURL, before.GoogleRateusURL);
  NativeServicesConfig::AndroidStoreIdentifier = android;
  NativeServicesConfig::IOSStoreIdentifier = ios;
}

TEST_F(VeskSettingsTest, ABrandNumberOutsideTheListLeavesTheAssetsAddresses) {
  // A brand may also be given as a number. 7 is read but matches no brand, so InitializeMaster()
  // has nothing to write over the asset's own address.
  set_settings(R"({"type": "Vesk_Settings", "AndroidBrand": 7, "FacebookURL": "https://kept.example"})");
  Vesk_Settings::InitializeMaster();
  EXPECT_EQ(Vesk_Settings::GetFacebookURL(), "https://kept.example");
}

TEST_F(VeskSettingsTest, MoreGamesFollowsTheCurrentBrandEvenAfterTheAddressWasChanged) {
  brand("Brand2");
  // The getter has to work the address out from the brand, so this stored text does not come back.
  Vesk_Settings::Instance().MoreGamesURL = "https://changed.example";
  EXPECT_EQ(Vesk_Settings::GetMoreGamesURL(), Vesk_Settings::kMoreGamesSerro);
  // Changed without another InitializeMaster(): the brand is looked up at the time of the call.
  Vesk_Settings::Instance().AndroidBrand = AndroidBrandNames::Brand3;
  EXPECT_EQ(Vesk_Settings::GetMoreGamesURL(), Vesk_Settings::kMoreGamesTalvo);
}

TEST_F(VeskSettingsTest, TheAmazonTestTakesThreeExactSpellings) {
  brand("Brand1");
  struct Case {
    const char* model;
    bool amazon;
  };
  // The word may stand anywhere in the model name, but just as "Amazon", "amazon" or "AMAZON". It
  // is not a comparison that ignores case, so "AmAzOn" fails, as does a word split by a space.
  const Case cases[] = {
      {"Amazon KFTRWI", true}, {"amazon fire", true},  {"AMAZON", true},     {"Fire by Amazon", true},
      {"AmAzOn", false},       {"aMAZON", false},      {"Amaz on", false},   {"ThinkPad T14", false},
  };
  for (const auto& c : cases) {
    // The model is changed between calls on the same settings, so the answer must not be
    // remembered from an earlier round.
    device.model = c.model;
    EXPECT_EQ(Vesk_Settings::IsAmazonDevice(), c.amazon) << c.model;
    // For the first brand the Amazon address is "something"; other devices get the Google address
    // that InitializeMaster() built.
    EXPECT_EQ(Vesk_Settings::GetRateUsURL(), c.amazon ? "something" : Vesk_Settings::Instance().GoogleRateusURL)
        << c.model;
  }
}

}  // namespace
