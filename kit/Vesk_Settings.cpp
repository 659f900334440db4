/*
 * Turns the settings asset's JSON text into one shared object and derives the store, privacy,
 * like-us and more-games addresses from its brand fields. Instance() loads the text through the
 * resource service and passes it to FromJson, whose read helpers fill one field per key and keep
 * the default where a key is missing or unusable. The getters and the Create steps go through
 * Instance(), so whichever runs first triggers the load. Address getters other than
 * GetMoreGamesURL return what is stored, so until InitializeMaster has run they give the asset's
 * text or an empty string.
 */
#include "kit/Vesk_Settings.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Resources.h"

// CreateRateUsURLS reads both identifiers each time it runs, so a changed identifier shows up only
// after the next InitializeMaster; addresses already built keep the old one.
std::string NativeServicesConfig::AndroidStoreIdentifier = PB_ANDROID_STORE_ID;
std::string NativeServicesConfig::IOSStoreIdentifier = PB_IOS_STORE_ID;

std::unique_ptr<Vesk_Settings> Vesk_Settings::instance;

namespace {

// A whole number that fits in 32 bits; others are left out rather than wrapped.
bool as_int32(const nlohmann::json& v, std::int32_t& out) {
  // Unsigned values are compared as 64-bit unsigned first, because reading a huge one as signed
  // would wrap: 18446744073709551615 would come out as -1 and pass the range test.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) return false;
  } else if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX) {
    return false;
  }
  out = static_cast<std::int32_t>(v.get<std::int64_t>());
  return true;
}

// A name's position in `names` becomes the stored number, so the list must follow the order of the
// enumeration: "Talvo" is at position 1 and gives IOSBrandNames::Talvo. A missing key, an unknown
// name or another kind of value leaves `out` as it was, without a warning.
template <class E>
void read_brand(const nlohmann::json& j, const char* key, std::initializer_list<const char*> names, E& out) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number_integer()) {
    std::int32_t n = 0;
    if (as_int32(*it, n)) out = static_cast<E>(n);
    return;
  }
  if (!it->is_string()) return;
  std::int32_t n = 0;
  for (const char* name : names) {
    if (*it == name) out = static_cast<E>(n);
    ++n;
  }
}

// A value the asset holds for `key` that cannot be used is left out (the field keeps its empty
// value), with a warning that names it.
void left_out(const char* key, const nlohmann::json& value, const std::string& why) {
  pb::log::warning(std::string("Kit settings asset: ") + key + " " + value.dump() + " " + why + "; it is left out");
}

// T picks the branch at compile time, and a type other than bool or std::string stops the build.
// Nothing is converted between kinds: 1 or "true" given for a switch is left out with the warning.
template <class T>
void read(const nlohmann::json& j, const char* key, T& out) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->get<bool>();
    else left_out(key, *it, "is not true or false");
  } else {
    static_assert(std::is_same_v<T, std::string>);
    if (it->is_string()) out = it->get<std::string>();
    else left_out(key, *it, "is not a text");
  }
}

// A whole number from `min` up that fits in 32 bits: a count of levels or players.
void read_count(const nlohmann::json& j, const char* key, std::int32_t min, std::int32_t& out) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  std::int32_t n = 0;
  // `out` is written only in the last branch, so a refused value leaves the field alone. With
  // `min` 0, both 2.5 and 3000000000 fail as_int32, -1 is below the minimum, and 0 is kept.
  if (!as_int32(*it, n))
    left_out(key, *it, "is not a whole number that fits in 32 bits");
  else if (n < min)
    left_out(key, *it, "is below " + std::to_string(min));
  else
    out = n;
}

// A number of seconds in [0, max]: a longer fade holds its screen for as long, and one that never
// ends (1e30 s) holds it for good.
void read_seconds(const nlohmann::json& j, const char* key, float max, float& out) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  // Checked as a double, before it becomes a float (1e39 is a finite double and no float).
  const double seconds = it->is_number() ? it->get<double>() : 0.0;
  // The kind is tested before the range, since the 0.0 that stands in for a non-number would pass
  // as a valid length. Both ends are allowed: with `max` 10, 10 is kept and 10.5 is left out.
  if (!it->is_number())
    left_out(key, *it, "is not a number of seconds");
  else if (!(seconds >= 0.0 && seconds <= max))
    left_out(key, *it, "is outside 0 to " + std::to_string(static_cast<int>(max)) + " seconds");
  else
    out = static_cast<float>(seconds);
}

}  // namespace

// Text that does not parse is logged, while valid JSON of another type gives nullptr silently.
// Past the type test, one unusable field does not discard the others.
std::unique_ptr<Vesk_Settings> Vesk_Settings::FromJson(std::string_view text) {
  std::string error;
  const std::optional<nlohmann::json> parsed = pb::parse_json(text, error);
  if (!parsed) {
    pb::log::warning("Kit settings asset is not valid JSON (" + error + ")");
    return nullptr;
  }
  const nlohmann::json& j = *parsed;
  const auto type = j.is_object() ? j.find("type") : j.end();
  // The order of these tests matters: for an array or a number `type` is j.end(), and the chain
  // stops before it would be dereferenced.
  if (!j.is_object() || type == j.end() || !type->is_string() || *type != AssetType) return nullptr;
  auto s = std::make_unique<Vesk_Settings>();
  read_brand(j, "AndroidBrand", {"Brand1", "Brand2", "Brand3"}, s->AndroidBrand);
  read_brand(j, "IOSBrand", {"Brimo", "Talvo", "Serro"}, s->IOSBrand);
  read_seconds(j, "fadeDuration", kMaxFadeDuration, s->fadeDuration);
  read_count(j, "maxPlayers", 0, s->maxPlayers);
  read_count(j, "PlayableLevels", 0, s->PlayableLevels);
  read(j, "enablePlayerLocking", s->enablePlayerLocking);
  read(j, "enableLevelLocking", s->enableLevelLocking);
  read(j, "GoogleRateusURL", s->GoogleRateusURL);
  read(j, "AmazonRateusURL", s->AmazonRateusURL);
  read(j, "IOSRateusURL", s->IOSRateusURL);
  read(j, "PrivacyURL", s->PrivacyURL);
  read(j, "FacebookURL", s->FacebookURL);
  read(j, "MoreGamesURL", s->MoreGamesURL);
  return s;
}

// The fallback object fills `instance` too, so a missing asset is looked up once and not at every
// access. The returned reference is valid until ResetInstance destroys the object; fetch it again
// after a reset.
Vesk_Settings& Vesk_Settings::Instance() {
  if (!instance) {
    if (auto text = pb::resources().Load(ResourcePath)) instance = FromJson(*text);
    // No asset, or not a settings asset: an empty object in memory, for the rest of the run.
    if (!instance) instance = std::make_unique<Vesk_Settings>();
  }
  return *instance;
}

void Vesk_Settings::ResetInstance() { instance.reset(); }

// GetMoreGamesURL is called for what it stores, and its result is dropped. The steps don't depend
// on each other, only on the brands and store identifiers, so running this again after a brand is
// edited brings the addresses up to date.
void Vesk_Settings::InitializeMaster() {
  CreateRateUsURLS();
  CreatePrivacyURLS();
  CreateLikeUsURLS();
  GetMoreGamesURL();
}

void Vesk_Settings::Apply() { InitializeMaster(); }

// The Google and iOS addresses are a fixed prefix plus the store identifier, the same for each
// listed brand: an iOS identifier of "42" gives an address ending in "id42". Only the Amazon text
// differs by brand. A brand number without a case keeps the address already stored.
void Vesk_Settings::CreateRateUsURLS() {
  Vesk_Settings& s = Instance();
  switch (s.AndroidBrand) {
    case AndroidBrandNames::Brand1:
    case AndroidBrandNames::Brand2:
    case AndroidBrandNames::Brand3:
      s.GoogleRateusURL = std::string(kGooglePlayPrefix) + NativeServicesConfig::AndroidStoreIdentifier;
      break;
  }
  switch (s.AndroidBrand) {
    case AndroidBrandNames::Brand1: s.AmazonRateusURL = "something"; break;
    case AndroidBrandNames::Brand2: s.AmazonRateusURL = "something2"; break;
    case AndroidBrandNames::Brand3: s.AmazonRateusURL = "something3"; break;
  }
  switch (s.IOSBrand) {
    case IOSBrandNames::Brimo:
    case IOSBrandNames::Serro:
    case IOSBrandNames::Talvo:
      s.IOSRateusURL = std::string(kAppStorePrefix) + NativeServicesConfig::IOSStoreIdentifier;
      break;
  }
}

// Only AndroidBrand is consulted here, as for the like-us and more-games addresses; IOSBrand has
// no effect on them.
void Vesk_Settings::CreatePrivacyURLS() {
  Vesk_Settings& s = Instance();
  switch (s.AndroidBrand) {
    case AndroidBrandNames::Brand1:
    case AndroidBrandNames::Brand2: s.PrivacyURL = kPrivacyBrand12; break;
    case AndroidBrandNames::Brand3: s.PrivacyURL = kPrivacyBrand3; break;
  }
}

void Vesk_Settings::CreateLikeUsURLS() {
  Vesk_Settings& s = Instance();
  switch (s.AndroidBrand) {
    case AndroidBrandNames::Brand1: s.FacebookURL = "Something"; break;
    case AndroidBrandNames::Brand2: s.FacebookURL = "Something2"; break;
    case AndroidBrandNames::Brand3: s.FacebookURL = "Something3"; break;
  }
}

std::string Vesk_Settings::GetMoreGamesURL() {
  Vesk_Settings& s = Instance();
  switch (s.AndroidBrand) {
    case AndroidBrandNames::Brand1: s.MoreGamesURL = kMoreGamesBrimo; break;
    case AndroidBrandNames::Brand2: s.MoreGamesURL = kMoreGamesSerro; break;
    case AndroidBrandNames::Brand3: s.MoreGamesURL = kMoreGamesTalvo; break;
  }
  return s.MoreGamesURL;
}

float Vesk_Settings::GetFadeDuration() { return Instance().fadeDuration; }
bool Vesk_Settings::GetPlayerLockStatus() { return Instance().enablePlayerLocking; }
bool Vesk_Settings::GetLevelLockStatus() { return Instance().enableLevelLocking; }
int Vesk_Settings::GetMaxPlayers() { return Instance().maxPlayers; }
// Changes the object in memory and writes nothing back to the asset, so ResetInstance discards the
// value.
void Vesk_Settings::SetMaxPlayers(int strength) { Instance().maxPlayers = strength; }
int Vesk_Settings::GetPlayAbleLevels() { return Instance().PlayableLevels; }
std::string Vesk_Settings::GetFacebookURL() { return Instance().FacebookURL; }
std::string Vesk_Settings::GetPrivacyPolicyURl() { return Instance().PrivacyURL; }

bool Vesk_Settings::IsAmazonDevice() {
  const std::string model = pb::device_info().DeviceModel();
  return model.find("Amazon") != std::string::npos || model.find("amazon") != std::string::npos ||
         model.find("AMAZON") != std::string::npos;
}

// The device model is looked up on each call, and the address is the stored one, not built here.
std::string Vesk_Settings::GetRateUsURL() {
  return IsAmazonDevice() ? Instance().AmazonRateusURL : Instance().GoogleRateusURL;
}
