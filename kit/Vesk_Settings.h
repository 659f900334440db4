#pragma once
// The kit's master settings: one asset per game, "ParvelDevKit/ParvelMaster", that every kit
// screen reads for the fade length, the number of levels and players, the locking switches and
// the addresses behind the rate, more-games, privacy and like-us buttons. The asset is a JSON
// object (kept under the assets' Resources folder on the desktop):
//   { "type": "Vesk_Settings", "AndroidBrand": "Brand1", "IOSBrand": "Brimo",
//     "fadeDuration": 0.4, "maxPlayers": 4, "PlayableLevels": 1,
//     "enablePlayerLocking": true, "enableLevelLocking": false }
// Brands may be given by name or by number; the six addresses may be given too, but
// InitializeMaster rewrites them from the brands. An asset of another type, or none, gives an
// empty settings object: fade 0, no levels or players, locking off, empty addresses. A value of
// the wrong kind or out of range (a fade outside 0 to kMaxFadeDuration seconds, a negative count)
// is left out with a warning, and the field keeps its empty value.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Publisher account of the Android build.
enum class AndroidBrandNames : std::int32_t { Brand1 = 0, Brand2 = 1, Brand3 = 2 };
/// Publisher account of the iOS build.
enum class IOSBrandNames : std::int32_t { Brimo = 0, Talvo = 1, Serro = 2 };

/// The store identifiers of this application, from the build (PB_ANDROID_STORE_ID and
/// PB_IOS_STORE_ID); tests may set them.
struct NativeServicesConfig {
  static std::string AndroidStoreIdentifier;
  static std::string IOSStoreIdentifier;
};

class Vesk_Settings {
 public:
  static constexpr const char* AssetPath = "Resources/ParvelDevKit/";
  static constexpr const char* AssetName = "ParvelMaster";
  static constexpr const char* AssetExtension = ".asset";
  /// The resource the settings are loaded from.
  static constexpr const char* ResourcePath = "ParvelDevKit/ParvelMaster";
  /// The "type" an asset must carry to be taken as kit settings.
  static constexpr const char* AssetType = "Vesk_Settings";
  /// The longest fade the asset may ask for (seconds).
  static constexpr float kMaxFadeDuration = 10.0f;

  // Brand Settings
  AndroidBrandNames AndroidBrand = AndroidBrandNames::Brand1;
  IOSBrandNames IOSBrand = IOSBrandNames::Brimo;
  // Game Settings
  float fadeDuration = 0.0f;  // seconds, one fade to the cover or back
  std::int32_t maxPlayers = 0;
  std::int32_t PlayableLevels = 0;
  bool enablePlayerLocking = false;
  bool enableLevelLocking = false;
  // Urls Data (written by InitializeMaster)
  std::string GoogleRateusURL;
  std::string AmazonRateusURL;
  std::string IOSRateusURL;
  std::string PrivacyURL;
  std::string FacebookURL;
  std::string MoreGamesURL;

  /// Fills the six addresses from the brands and the store identifiers.
  static void InitializeMaster();
  /// The authoring tool's button on the asset: runs InitializeMaster.
  void Apply();

  static float GetFadeDuration();
  static bool GetPlayerLockStatus();
  static bool GetLevelLockStatus();
  static int GetMaxPlayers();
  static void SetMaxPlayers(int strength);
  static int GetPlayAbleLevels();
  static std::string GetFacebookURL();
  static std::string GetPrivacyPolicyURl();
  /// Chooses the more-games address from AndroidBrand again, stores and returns it.
  static std::string GetMoreGamesURL();
  /// The Amazon store address on an Amazon device, else the Google Play address.
  static std::string GetRateUsURL();
  /// True when the device model holds "Amazon", "amazon" or "AMAZON" (exactly so).
  static bool IsAmazonDevice();

  /// Settings from an asset's text; nullptr when it is not a kit settings asset.
  static std::unique_ptr<Vesk_Settings> FromJson(std::string_view text);

  /// The settings object in use, loaded on first use (the authoring tool and tests edit it).
  static Vesk_Settings& Instance();
  /// Forgets the object in use, so the next access loads again (tests).
  static void ResetInstance();

  // The publisher pages, settings of this build.
  static constexpr const char* kPrivacyBrand12 = "https://parvel-games.example/privacy-policy";
  static constexpr const char* kPrivacyBrand3 = "https://serro-studio.example/privacy-policy";
  static constexpr const char* kMoreGamesBrimo = "https://apps.apple.com/us/developer/brimo-games/id1500000001";
  static constexpr const char* kMoreGamesSerro = "https://apps.apple.com/us/developer/serro-studio/id1500000002";
  static constexpr const char* kMoreGamesTalvo = "https://apps.apple.com/us/developer/talvo-interactive/id1500000003";
  static constexpr const char* kGooglePlayPrefix = "https://play.google.com/store/apps/details?id=";
  static constexpr const char* kAppStorePrefix = "https://apps.apple.com/us/app/id";

 private:
  static void CreateRateUsURLS();
  static void CreatePrivacyURLS();
  static void CreateLikeUsURLS();
  static std::unique_ptr<Vesk_Settings> instance;
};
