/*
 * Keeps the live progress record and its JSON file in step, using a digest to detect a file whose
 * contents do not match. Saving computes the digest over the record with an empty digest field,
 * stores it in the record, then writes the record out. Loading copies the file into the live
 * record and repeats the same computation, so both directions must go through the same text
 * layout. A file that fails is replaced by defaults. A per-world flag remembers a failed write, so
 * that the next load saves instead of reading older data.
 */
#include "progress/SaveLoadManager.h"

#include <cstdio>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/core/WorldLocal.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr const char* kFileName = "SaveFile.json";
constexpr const char* kCorruptSuffix = ".corrupt";

// The progress in memory is newer than the file: the last write failed. Loading would throw
// that progress away, so a load saves again instead.
pb::WorldLocal<bool> g_unsaved{pb::Inherit::ThreadValue};

// The one layout of the file and of the digested text: two-space indentation, keys in field
// order, "\n" line breaks, no trailing newline. Changing it makes every existing file fail the
// check, so a golden-file test pins it.
std::string to_text(const SaveData& d) {
  // The ordered type keeps keys as inserted; the plain nlohmann type would sort them and change
  // the digested text.
  ordered_json j;
  j["Password"] = d.Password;
  j["UserCoins"] = d.UserCoins;
  j["LevelUnlocked"] = d.LevelUnlocked;
  j["isPlayerUnlocked"] = d.isPlayerUnlocked.items();
  j["hashedSaveData"] = d.hashedSaveData;
  // The replace handler substitutes invalid UTF-8 in a string, where the default handler would
  // throw.
  return j.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

// Bytes below 0x10 give a single digit, so 0x0A becomes "A" and the result can be shorter than 64
// characters. Stored digests have this form, so adding the padding would make existing files fail
// the check.
std::string hex_unpadded(const pb::Sha256& digest) {
  std::string out;
  out.reserve(64);
  // Room for two hex digits and the terminating null.
  char buf[3];
  for (std::uint8_t b : digest) {
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(b));
    out += buf;
  }
  return out;
}

// The parser stores non-negative whole numbers as unsigned and negative ones as signed, and
// is_number_integer is true for both, hence the two branches. 2147483647 passes, 2147483648 does
// not, and 5.0 is refused because it is a floating-point value.
std::optional<std::int32_t> as_int32(const ordered_json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const auto x = v.get<std::int64_t>();
    if (x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(x);
  } else if (v.is_number_unsigned()) {
    const auto x = v.get<std::uint64_t>();
    if (x <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return static_cast<std::int32_t>(x);
  }
  return std::nullopt;
}

// Copies the keys present in `text` onto `d`. Returns an empty string on success, else what is
// wrong with the text; `d` is then untouched.
std::string read_into(const std::string& text, SaveData& d) {
  ordered_json j;
  try {
    j = ordered_json::parse(text);
  } catch (const ordered_json::exception& e) {
    return std::string("not valid JSON (") + e.what() + ")";
  }
  if (!j.is_object()) return "not a JSON object";

  SaveData read = d;  // shares the list; replaced below only when the key is there
  if (auto it = j.find("Password"); it != j.end()) {
    if (!it->is_string()) return "\"Password\" is not a string";
    read.Password = it->get<std::string>();
  }
  if (auto it = j.find("UserCoins"); it != j.end()) {
    const auto v = as_int32(*it);
    if (!v) return "\"UserCoins\" is not a 32-bit whole number";
    read.UserCoins = *v;
  }
  if (auto it = j.find("LevelUnlocked"); it != j.end()) {
    const auto v = as_int32(*it);
    if (!v) return "\"LevelUnlocked\" is not a 32-bit whole number";
    read.LevelUnlocked = *v;
  }
  // Kept apart from the copy because that copy shares its list with the live record; writing flags
  // into it would alter the record before the remaining checks have passed.
  std::optional<std::vector<bool>> unlocks;
  if (auto it = j.find("isPlayerUnlocked"); it != j.end()) {
    if (!it->is_array()) return "\"isPlayerUnlocked\" is not a list";
    std::vector<bool> flags;
    flags.reserve(it->size());
    for (const auto& e : *it) {
      if (!e.is_boolean()) return "\"isPlayerUnlocked\" holds something other than true/false";
      flags.push_back(e.get<bool>());
    }
    unlocks = std::move(flags);
  }
  if (auto it = j.find("hashedSaveData"); it != j.end()) {
    if (!it->is_string()) return "\"hashedSaveData\" is not a string";
    read.hashedSaveData = it->get<std::string>();
  }

  // Nothing can be refused from here on, so the record changes completely or not at all.
  d.Password = std::move(read.Password);
  d.UserCoins = read.UserCoins;
  d.LevelUnlocked = read.LevelUnlocked;
  // A fresh list is put in place of the old one, so other holders of the old list keep their
  // flags.
  if (unlocks) d.isPlayerUnlocked = BoolList(std::move(*unlocks));
  d.hashedSaveData = std::move(read.hashedSaveData);
  return {};
}

}  // namespace

std::string SaveLoadManager::GetFilePath() {
  return pb::path_join(pb::persistent_data_path(), kFileName);
}

// Goes through ClassObject because its digest field is empty: the digest cannot cover itself, and
// saving and loading both hash the same text.
std::string SaveLoadManager::JsonConvertor() { return to_text(SaveData::Instance->ClassObject()); }

// The live record's Password is appended after the text, which already contains the current
// integrity key. After a load that Password is the one from the file, so a file written under
// another key gives a different digest.
std::string SaveLoadManager::GetHashedData(const std::string& gamedatacontents) {
  return hex_unpadded(pb::sha256(gamedatacontents + SaveData::Instance->Password));
}

void SaveLoadManager::SaveGame() {
  const std::string path = GetFilePath();
  pb::log::info("Saving Contents: <color=Green>Successful</color>" + path);
  // Must come before the text is built, since the file carries this digest.
  SaveData::Instance->hashedSaveData = GetHashedData(JsonConvertor());
  const std::string text = to_text(*SaveData::Instance);
  std::string error;
  if (pb::files().write_atomic(path, text, error)) {
    *g_unsaved = false;
  } else {
    *g_unsaved = true;
    pb::log::error("Could not write the save file " + path + ": " + error +
                   "; progress is kept in memory and saved again next time");
  }
}

void SaveLoadManager::LoadGame() {
  const std::string path = GetFilePath();
  pb::FileSystem& fs = pb::files();
  // Tested before the unsaved flag. With no file, the current record is written as it stands, not
  // reset to defaults.
  if (!fs.exists(path)) {
    pb::log::info("<color=Green>New Save Game File Created</color>" + path);
    SaveGame();
    return;
  }
  if (*g_unsaved) {
    pb::log::warning("The save file " + path +
                     " is older than the progress in memory (the last save failed); saving again "
                     "instead of loading");
    SaveGame();
    return;
  }

  std::string error;
  std::string problem;
  if (auto text = fs.read_all(path, kMaxFileBytes, error)) {
    // Fills the live record directly; the digest check below then works on that record, and a
    // mismatch discards it.
    problem = read_into(*text, *SaveData::Instance);
  } else {
    problem = "cannot be read (" + error + ")";
  }

  if (!problem.empty()) {
    // Keep the unreadable file for a person to look at; the game goes on with defaults.
    const std::string kept = path + kCorruptSuffix;
    pb::log::error("The save file " + path + " is not a valid save file: " + problem +
                   "; it is kept as " + kept);
    // The rename has to come before ReplaceWithDefaults, which deletes whatever is still at the
    // path. If the rename fails, the bad file is deleted there and no copy remains.
    if (!fs.rename(path, kept, error))
      pb::log::error("Could not keep " + path + " as " + kept + ": " + error);
    pb::log::warning("<color=Red>Changes Detected</color>");
    pb::log::info("<color=Yellow>Creating New File</color>");
    SaveData::Instance = std::make_shared<SaveData>();
    ReplaceWithDefaults();
    SaveGame();
  } else if (GetHashedData(JsonConvertor()) != SaveData::Instance->hashedSaveData) {
    pb::log::warning("<color=Red>Changes Detected</color>");
    pb::log::info("<color=Yellow>Creating New File</color>");
    SaveData::Instance = std::make_shared<SaveData>();
    ResetSavedGame();
    SaveGame();
  }
  pb::log::info("Loading Game :<color=Green> Successful</color>");
}

// Does nothing when there is no file; the record in memory then keeps its progress.
void SaveLoadManager::ResetSavedGame() {
  if (!pb::files().exists(GetFilePath())) return;
  ReplaceWithDefaults();
}

void SaveLoadManager::ReplaceWithDefaults() {
  const std::string path = GetFilePath();
  std::string error;
  // A failed deletion is only logged, and the save below still tries to write over the file.
  if (pb::files().exists(path) && !pb::files().remove(path, error))
    pb::log::error("Could not delete the save file " + path + ": " + error);
  // Must precede SaveGame, which writes whatever record is live.
  SaveData::Instance = std::make_shared<SaveData>();
  pb::log::info(
      "<color=Green>Save File Is Set To Default Values, Saving New Default Contents </color>" + path);
  SaveGame();
}
