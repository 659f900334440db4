#include "progress/SaveLoadManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/WorldLocal.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kCorruptSuffix = ".corrupt";
constexpr int kMaxKeptCopies = 1000;

// Why the last save failed, naming the file and the step; empty when the progress in memory is
// on disk. While it is set, loading would throw that progress away, so a load saves again instead.
pb::WorldLocal<std::string> g_unsaved{pb::Inherit::ThreadValue};

// The progress the file held when `record` last read it or wrote it. A save adds what `record`
// gained since then to what the file holds now, so another process saving meanwhile loses nothing.
struct Baseline {
  std::weak_ptr<SaveData> record;
  std::int32_t coins = 0;
  std::int32_t levels = 1;
  std::vector<bool> unlocks;
};
// One for each record alive that met the file (a world normally has one, Instance).
pb::WorldLocal<std::vector<Baseline>> g_baselines{pb::Inherit::ThreadValue};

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
// wrong with the text; `d` is then untouched. A text with none of the record's keys is wrong too:
// whatever it is, it is not a save file.
std::string read_into(const std::string& text, SaveData& d) {
  std::string error;
  const std::optional<ordered_json> parsed = pb::parse_ordered_json(text, error);
  if (!parsed) return "not valid JSON (" + error + ")";
  const ordered_json& j = *parsed;
  if (!j.is_object()) return "not a JSON object";
  if (!j.contains("Password") && !j.contains("UserCoins") && !j.contains("LevelUnlocked") &&
      !j.contains("isPlayerUnlocked") && !j.contains("hashedSaveData"))
    return "a JSON object with none of the save file's keys";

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

  d.Password = std::move(read.Password);
  d.UserCoins = read.UserCoins;
  d.LevelUnlocked = read.LevelUnlocked;
  if (unlocks) d.isPlayerUnlocked = BoolList(std::move(*unlocks));
  d.hashedSaveData = std::move(read.hashedSaveData);
  return {};
}

// The digest of `d`'s progress: the text of its ClassObject-style copy (the integrity key as
// Password, an empty digest) followed by `d`'s own Password.
std::string digest_of(const SaveData& d) {
  const SaveData covered(d.UserCoins, d.LevelUnlocked, d.isPlayerUnlocked);
  return hex_unpadded(pb::sha256(to_text(covered) + d.Password));
}

// What is at the save file's path, read and checked; nothing on disk is touched.
struct OnDisk {
  enum class State { Missing, CannotRead, Bad, Good } state = State::Missing;
  std::string problem;  // CannotRead: the error; Bad: what is wrong, in plain words
  SaveData record;      // Good: the file's fields (a key it lacks keeps the value it started with)
};

OnDisk inspect(const std::string& path, const SaveData& start) {
  OnDisk out;
  out.record = start;
  std::string error;
  pb::ReadFailure failure = pb::ReadFailure::None;
  const auto text = pb::files().read_file(path, SaveLoadManager::kMaxFileBytes, error, failure);
  if (!text) {
    if (failure == pb::ReadFailure::Missing) {
      out.state = OnDisk::State::Missing;
    } else if (failure == pb::ReadFailure::NotFit) {
      out.state = OnDisk::State::Bad;
      out.problem = "is not a valid save file: it " + error;
    } else {
      out.state = OnDisk::State::CannotRead;
      out.problem = error;
    }
    return out;
  }
  if (const std::string problem = read_into(*text, out.record); !problem.empty()) {
    out.state = OnDisk::State::Bad;
    out.problem = "is not a valid save file: it is " + problem;
  } else if (digest_of(out.record) != out.record.hashedSaveData) {
    out.state = OnDisk::State::Bad;
    out.problem = out.record.Password != SaveData::IntegrityKey()
                      ? std::string("was written under another integrity key (") + SaveData::kIntegrityKeyVariable +
                            "), so its digest cannot be checked"
                      : "does not match its digest: it was changed outside the game";
  } else {
    out.state = OnDisk::State::Good;
  }
  return out;
}

// Renames the file at `path` to the first free name of "<path>.corrupt", "<path>.corrupt.1", ...,
// never over a copy kept before. The name it got, or nullopt with `error` set.
std::optional<std::string> set_aside(const std::string& path, std::string& error) {
  for (int n = 0; n < kMaxKeptCopies; ++n) {
    const std::string kept = path + kCorruptSuffix + (n == 0 ? std::string() : "." + std::to_string(n));
    bool taken = false;
    if (pb::files().rename_no_replace(path, kept, error, taken)) return kept;
    if (!taken) return std::nullopt;
  }
  error = std::to_string(kMaxKeptCopies) + " copies are kept already";
  return std::nullopt;
}

pb::FileLock lock_save(const std::string& path) {
  std::string error;
  pb::FileLock lock = pb::files().lock(path + kLockSuffix, error);
  if (!lock.held()) {
    // Once for each lock: every save and load would say it again.
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::lock_guard hold(mutex);
    if (told.insert(path).second) pb::log::warning("The save file is used without its lock: " + error);
  }
  return lock;
}

SaveData& instance() {
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  return *SaveData::Instance;
}

// The progress `record` started from: what the file held when it last read or wrote it, or the
// defaults for a record that never met the file.
Baseline baseline_of(const SaveData& record) {
  for (const Baseline& b : *g_baselines)
    if (b.record.lock().get() == &record) return b;
  const SaveData defaults;
  return Baseline{{}, defaults.UserCoins, defaults.LevelUnlocked, defaults.isPlayerUnlocked.items()};
}

// Instance now matches the file, which holds `written`.
void remember_baseline(const SaveData& written) {
  std::vector<Baseline>& all = *g_baselines;
  std::erase_if(all, [](const Baseline& b) { return b.record.expired() || b.record.lock() == SaveData::Instance.ptr(); });
  all.push_back(Baseline{SaveData::Instance.ptr(), written.UserCoins, written.LevelUnlocked,
                         written.isPlayerUnlocked.items()});
}

// What the file holds now with what `mine` gained since `base` on top: coins the difference
// (never below 0 where it takes coins away), levels the higher, each unlock if either has it.
void merge_into(SaveData& out, const SaveData& mine, const Baseline& base, const SaveData& disk) {
  const std::int64_t gained = static_cast<std::int64_t>(mine.UserCoins) - base.coins;
  std::int64_t coins = static_cast<std::int64_t>(disk.UserCoins) + gained;
  if (gained < 0) coins = std::max<std::int64_t>(coins, std::min<std::int32_t>(disk.UserCoins, 0));
  out.UserCoins = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      coins, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  out.LevelUnlocked = std::max(mine.LevelUnlocked, disk.LevelUnlocked);
  std::vector<bool> unlocks = disk.isPlayerUnlocked.items();
  const std::vector<bool>& own = mine.isPlayerUnlocked.items();
  if (unlocks.size() < own.size()) unlocks.resize(own.size(), false);
  for (std::size_t i = 0; i < own.size(); ++i) unlocks[i] = unlocks[i] || own[i];
  out.isPlayerUnlocked = BoolList(std::move(unlocks));
}

// Writes the record in memory to `path` under the lock. With `merge`, the file is read again
// first and what the record gained since it last met the file is added to what the file holds;
// without, the record replaces the file (a reset). On success the record takes what was written.
void store(const std::string& path, bool merge) {
  pb::log::info("Saving Contents: <color=Green>Successful</color>" + path);
  const pb::FileLock lock = lock_save(path);
  SaveData& mine = instance();
  SaveData out(mine.UserCoins, mine.LevelUnlocked, BoolList(mine.isPlayerUnlocked.items()));
  out.Password = mine.Password;
  const auto fail = [&](const std::string& why) {
    *g_unsaved = path + ": " + why;
    pb::log::error("Could not save the progress to " + path + ": " + why +
                   "; the progress of this run is only in memory");
  };
  if (merge) {
    const OnDisk disk = inspect(path, mine);
    switch (disk.state) {
      case OnDisk::State::Missing:
        break;
      case OnDisk::State::CannotRead:
        return fail("cannot read it to add this run's progress to it (" + disk.problem + "); it is left as it is");
      case OnDisk::State::Bad: {
        std::string error;
        const auto kept = set_aside(path, error);
        if (!kept) return fail("it " + disk.problem + ", and cannot be set aside (" + error + ")");
        pb::log::error("The save file " + path + " " + disk.problem + "; it is kept as " + *kept +
                       " and this run's progress is saved in its place");
        break;
      }
      case OnDisk::State::Good:
        merge_into(out, mine, baseline_of(mine), disk.record);
        break;
    }
  }
  out.hashedSaveData = digest_of(out);
  std::string error;
  if (!pb::files().write_atomic(path, to_text(out), error)) return fail(error);

  mine.UserCoins = out.UserCoins;
  mine.LevelUnlocked = out.LevelUnlocked;
  // In place: copies that share the list (ClassObject's) see the same entries.
  const std::vector<bool>& unlocks = out.isPlayerUnlocked.items();
  while (mine.isPlayerUnlocked.size() < unlocks.size()) mine.isPlayerUnlocked.push_back(false);
  for (std::size_t i = 0; i < unlocks.size(); ++i) mine.isPlayerUnlocked[i] = unlocks[i];
  mine.hashedSaveData = out.hashedSaveData;
  remember_baseline(out);
  g_unsaved->clear();
}

}  // namespace

std::string SaveLoadManager::GetFilePath() {
  return pb::path_join(pb::persistent_data_path(), SaveLoadManager::kFileName);
}

const std::string& SaveLoadManager::UnsavedProblem() { return *g_unsaved; }

void SaveLoadManager::SaveGame() { store(GetFilePath(), true); }

void SaveLoadManager::LoadGame() {
  const std::string path = GetFilePath();
  const pb::FileLock lock = lock_save(path);
  if (lock.held())
    if (const int removed = pb::files().remove_stale_temporaries(path); removed > 0)
      pb::log::info("Removed " + std::to_string(removed) + " temporary file(s) that a stopped run left beside " + path);

  OnDisk disk = inspect(path, instance());
  if (disk.state == OnDisk::State::Missing) {
    pb::log::info("<color=Green>New Save Game File Created</color>" + path);
    SaveGame();
    return;
  }
  if (!g_unsaved->empty()) {
    pb::log::warning("The save file " + path +
                     " is older than the progress in memory (the last save failed); saving again "
                     "instead of loading");
    SaveGame();
    return;
  }
  switch (disk.state) {
    case OnDisk::State::Missing:
      break;
    case OnDisk::State::CannotRead:
      // It may hold good progress: leave it for the player to mend, and play on.
      pb::log::error("Could not read the save file " + path + ": " + disk.problem +
                     "; it is left as it is, and the progress of this run is only in memory");
      return;
    case OnDisk::State::Bad: {
      std::string error;
      const auto kept = set_aside(path, error);
      if (kept)
        pb::log::error("The save file " + path + " " + disk.problem + "; it is kept as " + *kept +
                       " and progress starts again from the defaults");
      pb::log::warning("<color=Red>Changes Detected</color>");
      pb::log::info("<color=Yellow>Creating New File</color>");
      SaveData::Instance = std::make_shared<SaveData>();
      if (!kept) {
        // Writing the defaults would replace it: nothing is written until it can be set aside.
        *g_unsaved = path + ": it " + disk.problem + ", and cannot be set aside (" + error + ")";
        pb::log::error("The save file " + path + " " + disk.problem + ", but it cannot be set aside (" + error +
                       "); it is left as it is, and the progress of this run is only in memory");
        return;
      }
      ReplaceWithDefaults();
      SaveGame();
      break;
    }
    case OnDisk::State::Good: {
      SaveData& mine = instance();
      mine.Password = std::move(disk.record.Password);
      mine.UserCoins = disk.record.UserCoins;
      mine.LevelUnlocked = disk.record.LevelUnlocked;
      mine.isPlayerUnlocked = disk.record.isPlayerUnlocked;
      mine.hashedSaveData = std::move(disk.record.hashedSaveData);
      remember_baseline(mine);
      break;
    }
  }
  pb::log::info("Loading Game :<color=Green> Successful</color>");
}

// Does nothing when there is no file; the record in memory then keeps its progress.
void SaveLoadManager::ResetSavedGame() {
  if (!pb::files().exists(GetFilePath())) return;
  ReplaceWithDefaults();
}

void SaveLoadManager::ReplaceWithDefaults() {
  // The one save that replaces what is on disk instead of adding to it. The new file is renamed
  // over the old one, so a failed write leaves the old progress rather than none.
  const std::string path = GetFilePath();
  const pb::FileLock lock = lock_save(path);
  SaveData::Instance = std::make_shared<SaveData>();
  pb::log::info(
      "<color=Green>Save File Is Set To Default Values, Saving New Default Contents </color>" + path);
  store(path, false);
}
