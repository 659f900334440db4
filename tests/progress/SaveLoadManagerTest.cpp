// The save file: its layout, its digest, and what happens to files that fail the check, cannot be
// read, or cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "progress/SaveDataEditor.h"
#include "progress/SaveLoadManager.h"
#include "support/TempDir.h"

namespace {

using nlohmann::ordered_json;

// Log lines are compared whole, tags and spaces included. The saving, created and reset lines have
// the file's path appended; the other three stand alone.
const std::string kSaving = "Saving Contents: <color=Green>Successful</color>";
const std::string kCreated = "<color=Green>New Save Game File Created</color>";
const std::string kChanges = "<color=Red>Changes Detected</color>";
const std::string kCreating = "<color=Yellow>Creating New File</color>";
const std::string kReset =
    "<color=Green>Save File Is Set To Default Values, Saving New Default Contents </color>";
const std::string kLoaded = "Loading Game :<color=Green> Successful</color>";

// Digest worked out independently of the code under test: SHA-256 over the text plus the key,
// each byte as uppercase hex without padding.
std::string expected_digest(const std::string& text, const std::string& password) {
  std::string out;
  // Room for two hex digits and the terminating zero.
  char buf[3];
  for (std::uint8_t b : pb::sha256(text + password)) {
    // Without padding a byte of 10 gives "A" and one of 255 gives "FF", so the digest's length
    // varies with its bytes.
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(b));
    out += buf;
  }
  return out;
}

// Gives each test a data folder of its own, a fresh current record and a log capture. The tests
// act through the static calls of SaveLoadManager and then compare three things: the record in
// memory, the file on disk and the lines logged.
class SaveLoadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key and the current record are static and outlive a test, so both are set again here.
    // The key comes before the record, the order the tests keep whenever they change it.
    SaveData::SetIntegrityKey(SaveData::kDefaultIntegrityKey);
    pb::set_persistent_data_path(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
  }
  // Some tests install a file system that is a local variable. A failed ASSERT returns before
  // their own reset, and this keeps the next test from reaching a destroyed object.
  void TearDown() override { pb::set_files(nullptr); }

  std::string path() const { return dir.file("SaveFile.json"); }
  // The ordered type keeps the keys in the order of the file. Dumping the parsed record again with
  // the same indent therefore gives text that can be hashed, which sorted keys would spoil.
  ordered_json file_json() const { return ordered_json::parse(test::read_file(path())); }
  void expect_defaults_in_memory_and_on_disk() {
    EXPECT_EQ(SaveData::Instance->UserCoins, 0);
    EXPECT_EQ(SaveData::Instance->LevelUnlocked, 1);
    EXPECT_EQ(SaveData::Instance->isPlayerUnlocked.items(), (std::vector<bool>{true, false, false, false}));
    const ordered_json j = file_json();
    EXPECT_EQ(j["UserCoins"], 0);
    EXPECT_EQ(j["isPlayerUnlocked"], ordered_json::parse("[true,false,false,false]"));
  }
  // What a load logs when the check fails, in order. The saving line is expected twice, before the
  // load reports success on the defaults.
  std::vector<std::string> mismatch_lines() const {
    return {kChanges, kCreating, kReset + path(), kSaving + path(), kSaving + path(), kLoaded};
  }
  // A reset that first says why in plain words, naming the file and the copy kept of it (byte for
  // byte), then logs what a failed check logs.
  void expect_reset_and_kept(const std::string& content, const std::string& why,
                             const std::string& kept_suffix = ".corrupt") {
    EXPECT_EQ(test::read_file(path() + kept_suffix), content) << "the bad file is kept, byte for byte";
    // The code below takes the first entry and the range after it, so an empty log must stop here.
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(log.entries().empty());
    const pb::LogEntry& reason = log.entries()[0];
    EXPECT_EQ(reason.level, pb::LogLevel::Error);
    // A reverse search limited to position 0 succeeds only if the text starts with the fragment.
    EXPECT_EQ(reason.text.rfind("The save file " + path() + " ", 0), 0u) << reason.text;
    EXPECT_NE(reason.text.find(why), std::string::npos) << reason.text;
    EXPECT_NE(reason.text.find("it is kept as " + path() + kept_suffix + " and progress starts again from the defaults"),
              std::string::npos)
        << reason.text;
    const std::vector<std::string> all = log.texts();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()), mismatch_lines());
  }

  // The capture exists before SetUp runs, and tests compare the whole log, so a log line from the
  // setup would break them.
  test::TempDir dir;
  pb::LogCapture log;
};

TEST_F(SaveLoadManagerTest, FirstRunWritesDefaultsInThePinnedLayoutWithAMatchingDigest) {
  SaveLoadManager::LoadGame();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kCreated + path(), kSaving + path()}));

  const std::string text = test::read_file(path());
  // Compared byte for byte with a stored sample, so a change in key order, indent or line ending
  // shows up even though the JSON would still parse to the same values.
  EXPECT_EQ(text, test::read_file(std::string(PB_TEST_DATA_DIR) + "/SaveFile.default.json"))
      << "the layout is part of the digest: changing it invalidates every player's file";

  // The digest covers the record with an empty digest field, plus the password.
  ordered_json covered = ordered_json::parse(text);
  covered["hashedSaveData"] = "";
  // The key is written out here instead of using the constant, so a changed default makes this
  // check fail.
  EXPECT_EQ(file_json()["hashedSaveData"], expected_digest(covered.dump(2), "Pa1ntB4l"));
}

TEST_F(SaveLoadManagerTest, SaveThenLoadKeepsTheRecord) {
  SaveData::Instance->UserCoins = 105;
  SaveData::Instance->isPlayerUnlocked[2] = true;
  SaveLoadManager::SaveGame();
  SaveLoadManager::LoadGame();
  // No "created" line appears: saving works without a load before it and writes the file itself.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kSaving + path(), kLoaded}));
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);
  EXPECT_TRUE(SaveData::Instance->isPlayerUnlocked[2]);
}

TEST_F(SaveLoadManagerTest, EditedFilesFailTheCheckAndBecomeDefaults) {
  struct Case {
    const char* what;
    std::function<void(ordered_json&)> edit;
    // Cases that give no reason of their own expect this one; only the changed password is told
    // apart from other edits.
    const char* why = "does not match its digest: it was changed outside the game";
  };
  const Case cases[] = {
      {"coins changed", [](ordered_json& j) { j["UserCoins"] = 99999; }},
      {"password changed", [](ordered_json& j) { j["Password"] = "Other123"; },
       "was written under another integrity key (PAINTBALL_SAVE_KEY), so its digest cannot be checked"},
      {"unlock added", [](ordered_json& j) { j["isPlayerUnlocked"][3] = true; }},
      {"digest padded to two digits a byte",
       [](ordered_json& j) {
         // Rebuild the digest with every byte padded; equal only if no byte is below 16.
         ordered_json covered = j;
         // The digest cannot cover itself, so its field is emptied before hashing, as it was when
         // the game made it.
         covered["hashedSaveData"] = "";
         std::string padded;
         char buf[3];
         for (std::uint8_t b : pb::sha256(covered.dump(2) + j["Password"].get<std::string>())) {
           // A byte of 10 becomes "0A" here where the game writes "A". The number is the same but
           // the text differs, and the check compares text.
           std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(b));
           padded += buf;
         }
         j["hashedSaveData"] = padded;
       }},
      {"digest in lower case",
       [](ordered_json& j) {
         std::string d = j["hashedSaveData"];
         // The cast to unsigned char is needed because tolower is undefined for negative values,
         // which a plain char can hold.
         for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         j["hashedSaveData"] = d;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With an earlier copy still there, the next bad file would be kept under a numbered name, and
    // this case would look at the wrong one.
    std::filesystem::remove(path() + ".corrupt");
    // Coins and an extra unlock differ from the defaults, so the check at the end can tell a real
    // reset from a record left as it was.
    SaveData::Instance = std::make_shared<SaveData>(40, 1, BoolList{true, true, false, false});
    SaveLoadManager::SaveGame();
    ordered_json j = file_json();
    c.edit(j);
    const std::string edited = j.dump(2);
    test::write_file(path(), edited);
    // Drops the line logged by the save above, so that the first entry is the reason for the
    // reset.
    log.clear();

    SaveLoadManager::LoadGame();
    expect_reset_and_kept(edited, c.why);
    expect_defaults_in_memory_and_on_disk();
  }
}

TEST_F(SaveLoadManagerTest, UnreadableFilesAreKeptAsideAndReplacedByDefaults) {
  struct Case {
    const char* what;
    // A std::string and not a C string, because the binary case holds zero bytes: its 12 bytes
    // would end after 8.
    std::string content;
  };
  // These fail at different stages: some are not JSON at all, others are valid JSON with a value
  // of the wrong type or range. For example, 99999999999 is a proper number but exceeds
  // 2147483647, the largest 32-bit int, and must be refused rather than wrapped.
  const Case cases[] = {
      {"empty", ""},
      {"truncated", "{\n  \"Password\": \"Pa1ntB4l\",\n  \"UserCoins\": 1"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12)},
      {"a list, not an object", "[1, 2, 3]"},
      {"coins as text", R"({"UserCoins": "500"})"},
      {"coins as a fraction", R"({"UserCoins": 1.5})"},
      {"coins too big", R"({"UserCoins": 99999999999})"},
      {"levels too negative", R"({"LevelUnlocked": -99999999999})"},
      {"huge number", R"({"UserCoins": 1e400})"},
      {"unlocks as text", R"({"isPlayerUnlocked": "true"})"},
      {"unlocks as numbers", R"({"isPlayerUnlocked": [1, 0, 0, 0]})"},
      {"digest as a number", R"({"hashedSaveData": 12})"},
      {"null password", R"({"Password": null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path() + ".corrupt");
    // A record far from the defaults, so that values left over from before the load would be
    // noticed.
    SaveData::Instance = std::make_shared<SaveData>(77, 3, BoolList{true, true, true, true});
    test::write_file(path(), c.content);
    log.clear();

    SaveLoadManager::LoadGame();
    expect_reset_and_kept(c.content, "is not a valid save file");
    expect_defaults_in_memory_and_on_disk();
  }
}

TEST_F(SaveLoadManagerTest, ASaveFileThatIsAFifoIsUnreadableNotAWait) {
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  ::alarm(10);  // a blocking open ends the test run instead of hanging it
  // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
  SaveLoadManager::LoadGame();
  ::alarm(0);
  expect_defaults_in_memory_and_on_disk();
  EXPECT_TRUE(log.contains("is not a regular file"));
  // Still a FIFO under its new name, so the entry itself was moved aside; copying its content
  // would have meant reading it.
  EXPECT_TRUE(std::filesystem::is_fifo(path() + ".corrupt")) << "kept aside like any unreadable file";
}

TEST_F(SaveLoadManagerTest, MissingKeysKeepTheValuesInMemory) {
  SaveData::Instance->UserCoins = 12;
  SaveLoadManager::SaveGame();
  ordered_json j = file_json();
  // The load leaves a field alone when its key is missing, and the digest is checked over the
  // record that results. The stored digest was made with 12 coins, so what is in memory decides
  // whether the check passes.
  j.erase("UserCoins");
  test::write_file(path(), j.dump(2));

  // Same coins in memory as the digest was made from: the check passes.
  SaveLoadManager::LoadGame();
  EXPECT_EQ(SaveData::Instance->UserCoins, 12);
  EXPECT_FALSE(log.contains(kChanges));

  // Other coins in memory: it fails.
  test::write_file(path(), j.dump(2));
  SaveData::Instance->UserCoins = 13;
  SaveLoadManager::LoadGame();
  EXPECT_TRUE(log.contains(kChanges));
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);
}

TEST_F(SaveLoadManagerTest, ResetWithoutAFileDoesNothing) {
  SaveData::Instance->UserCoins = 5;
  SaveDataEditor::DeleteGameData();
  // With no file to reset, the call neither logs nor touches the record, and it does not create a
  // file.
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(SaveData::Instance->UserCoins, 5);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(SaveLoadManagerTest, IntegrityKeyIsASetting) {
  SaveData::SetIntegrityKey("Other123");
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  EXPECT_EQ(file_json()["Password"], "Other123");

  // A file written under another key fails the check.
  SaveData::SetIntegrityKey(SaveData::kDefaultIntegrityKey);
  SaveData::Instance = std::make_shared<SaveData>();
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_TRUE(log.contains(kChanges));
  EXPECT_TRUE(log.contains("was written under another integrity key (PAINTBALL_SAVE_KEY)"));
  // The copy set aside still carries the key it was written with, while the new file carries the
  // current one.
  EXPECT_EQ(ordered_json::parse(test::read_file(path() + ".corrupt"))["Password"], "Other123");
  EXPECT_EQ(file_json()["Password"], "Pa1ntB4l");
}

// Needs no fixture, as the check only takes a key and returns the problem as text. Characters are
// counted, not bytes: a 4-byte character followed by 7 ASCII letters and digits is 11 bytes and a
// good key.
TEST(IntegrityKeyTest, OnlyEightCharactersOfValidUtf8AreAKey) {
  struct Case {
    std::string key;
    const char* problem;  // a fragment, or "" for a good key
  };
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: without the split, \xa4 and the "1" after it would be read as one number.
  const Case cases[] = {
      {"Pa1ntB4l", ""},
      {"P\xc3\xa4" "1ntB4l", ""},          // "Pä1ntB4l": 8 characters, 9 bytes
      {"\xf0\x9f\x8e\xa8" "aintB4l", ""},  // a 4-byte character first
      {"Pa1ntB4\xff", "is not valid UTF-8"},
      {"Pa1ntB4\xc3", "is not valid UTF-8"},          // cut short
      {"Pa1nt\xc0\xaf" "B4", "is not valid UTF-8"},     // overlong '/'
      {"Pa1nt\xed\xa0\x80" "B", "is not valid UTF-8"},  // a surrogate
      {"Pa1ntB4", "has 7 characters; it must have exactly 8"},
      {"Pa1ntB4ll", "has 9 characters"},
      {"", "has 0 characters"},
  };
  for (const Case& c : cases) {
    const std::string problem = SaveData::IntegrityKeyProblem(c.key);
    // An empty fragment marks a good key, for which the answer must be exactly empty; otherwise it
    // is enough that the fragment appears.
    if (*c.problem)
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.key << ": " << problem;
    else
      EXPECT_EQ(problem, "") << c.key;
  }
}

TEST_F(SaveLoadManagerTest, AKeyBeyondAsciiSurvivesTheRoundTrip) {
  SaveData::SetIntegrityKey("P\xc3\xa4" "1ntB4l");
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->UserCoins = 45;
  SaveLoadManager::SaveGame();
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_FALSE(log.contains(kChanges));
  EXPECT_EQ(SaveData::Instance->UserCoins, 45);
  SaveData::SetIntegrityKey(SaveData::kDefaultIntegrityKey);
}

TEST_F(SaveLoadManagerTest, ClassObjectSharesTheUnlockListAndResetsPasswordAndDigest) {
  // Values that differ from a new record's, so the checks below show that both fields are reset
  // and not carried over.
  SaveData::Instance->Password = "fromfile";
  SaveData::Instance->hashedSaveData = "ABC";
  const SaveData copy = SaveData().ClassObject();
  EXPECT_TRUE(copy.isPlayerUnlocked.shares_with(SaveData::Instance->isPlayerUnlocked));
  EXPECT_EQ(copy.Password, "Pa1ntB4l");
  EXPECT_EQ(copy.hashedSaveData, "");
}

// A file system whose writes fail, as on a full disk or a read-only folder.
class FailingWrites : public pb::DesktopFileSystem {
 public:
  // Only writing is replaced. Reads still reach the disk, so the old file stays readable, and the
  // load further down could pick it up if nothing held it back.
  bool write_atomic(const std::string&, std::string_view, std::string& error) override {
    error = "No space left on device";
    return false;
  }
};

TEST_F(SaveLoadManagerTest, FailedWriteIsLoggedKeepsProgressAndIsRetried) {
  SaveLoadManager::LoadGame();  // a good file with 0 coins
  FailingWrites failing;
  pb::set_files(&failing);
  SaveData::Instance->UserCoins = 105;
  log.clear();

  SaveLoadManager::SaveGame();
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[1].level, pb::LogLevel::Error);
  EXPECT_NE(log.entries()[1].text.find(path()), std::string::npos);
  EXPECT_NE(log.entries()[1].text.find("No space left on device"), std::string::npos);
  // The problem is remembered after the call, path first, until a save succeeds.
  EXPECT_EQ(SaveLoadManager::UnsavedProblem(), path() + ": No space left on device");

  // Reading back the stale file would lose the 105 coins.
  SaveLoadManager::LoadGame();
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);

  pb::set_files(nullptr);
  // A save that succeeds clears the remembered problem, and the load after it reads the file as
  // usual.
  SaveLoadManager::SaveGame();
  EXPECT_EQ(file_json()["UserCoins"], 105);
  EXPECT_EQ(SaveLoadManager::UnsavedProblem(), "");
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kLoaded}));
}

// Progress saved by "another process" between this record's load and its save: the same data
// folder, another record loaded from it and saved first.
TEST_F(SaveLoadManagerTest, ASaveAddsWhatTheRecordGainedToWhatTheFileHoldsNow) {
  struct Change {
    // The fields are differences applied to a loaded record, not final values, so negative coins
    // mean spending.
    int coins = 0;
    int levels = 0;      // added to LevelUnlocked
    int unlock = -1;     // entry to unlock, or -1
  };
  struct Case {
    const char* what;
    Change mine, theirs;
    int coins, levels;
    std::vector<bool> unlocks;
  };
  const Case cases[] = {
      {"both win coins", {30}, {45}, 375, 1, {true, false, false, false}},
      {"I buy, they win", {-100, 0, 2}, {45}, 245, 1, {true, false, true, false}},
      {"each unlocks one", {0, 0, 1}, {0, 0, 3}, 300, 1, {true, true, false, true}},
      {"levels: the higher", {0, 2}, {0, 1}, 300, 3, {true, false, false, false}},
      {"they spent what I spend", {-250}, {-200}, 0, 1, {true, false, false, false}},
  };
  // Both records load 300 coins. In the first case theirs is saved as 345, and mine, which gained
  // 30 since its load, then brings the file to 375. Levels take the higher of 3 and 2, and unlocks
  // are joined. In the last case 100 coins are left and 250 are spent, which stops at 0 instead of
  // going to -150.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the first save would meet the file of the previous case and its result would
    // not be the plain starting record.
    std::filesystem::remove(path());
    SaveData::Instance = std::make_shared<SaveData>(300, 1, BoolList{true, false, false, false});
    SaveLoadManager::SaveGame();

    // Works on whichever record is current, so the record has to be made current before each call.
    const auto play = [](const Change& change) {
      SaveData::Instance->UserCoins += change.coins;
      SaveData::Instance->LevelUnlocked += change.levels;
      if (change.unlock >= 0) SaveData::Instance->isPlayerUnlocked[static_cast<std::size_t>(change.unlock)] = true;
    };
    // The extra pointer keeps this record, and what it knows of its last load, alive while another
    // one is current.
    const auto mine = std::make_shared<SaveData>();
    SaveData::Instance = mine;
    SaveLoadManager::LoadGame();
    play(c.mine);

    SaveData::Instance = std::make_shared<SaveData>();
    SaveLoadManager::LoadGame();
    play(c.theirs);
    SaveLoadManager::SaveGame();

    SaveData::Instance = mine;
    SaveLoadManager::SaveGame();
    EXPECT_EQ(file_json()["UserCoins"], c.coins);
    EXPECT_EQ(file_json()["LevelUnlocked"], c.levels);
    EXPECT_EQ(file_json()["isPlayerUnlocked"], ordered_json(c.unlocks));
    EXPECT_EQ(mine->UserCoins, c.coins) << "the record holds what was written";
    EXPECT_EQ(mine->isPlayerUnlocked.items(), c.unlocks);

    // Saving again adds nothing more.
    SaveLoadManager::SaveGame();
    // A save also moves the point from which gains are counted. If it did not, the 30 coins of the
    // first case would be added again and give 405.
    EXPECT_EQ(file_json()["UserCoins"], c.coins);
  }
}

TEST_F(SaveLoadManagerTest, AResetReplacesProgressSavedMeanwhile) {
  SaveData::Instance->UserCoins = 300;
  SaveLoadManager::SaveGame();
  const auto mine = std::make_shared<SaveData>();
  SaveData::Instance = mine;
  SaveLoadManager::LoadGame();
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  SaveData::Instance->UserCoins += 45;
  SaveLoadManager::SaveGame();

  SaveData::Instance = mine;
  // The file holds 345 coins by now, 45 of them unknown to this record. An ordinary save would
  // keep them; a reset must not.
  SaveDataEditor::DeleteGameData();
  expect_defaults_in_memory_and_on_disk();
  SaveLoadManager::SaveGame();  // and the reset record adds nothing of the old progress back
  EXPECT_EQ(file_json()["UserCoins"], 0);
}

// A file system whose reads of the save file fail as a file without read permission does.
class DeniedReads : public pb::DesktopFileSystem {
 public:
  std::optional<std::string> read_file(const std::string& path, std::size_t max, std::string& error,
                                       pb::ReadFailure& failure) override {
    // Matching the end of the path leaves other files readable, such as copies with a longer
    // suffix. A save file that does not exist goes on to the real read, so it is still reported as
    // missing and not as denied.
    if (path.ends_with("/SaveFile.json") && exists(path)) {
      error = "Permission denied";
      // The kind of failure decides what happens next: content that is not a valid save is moved
      // aside and replaced, while a file that cannot be read must stay untouched, as it may hold
      // good progress.
      failure = pb::ReadFailure::CannotRead;
      return std::nullopt;
    }
    return DesktopFileSystem::read_file(path, max, error, failure);
  }
};

TEST_F(SaveLoadManagerTest, AFileThatCannotBeReadIsLeftAloneAndPlayGoesOnInMemory) {
  SaveData::Instance->UserCoins = 300;
  SaveLoadManager::SaveGame();
  const std::string stored = test::read_file(path());
  DeniedReads denied;
  pb::set_files(&denied);
  // A new record with 0 coins, so the 300 on disk can only come back through a read.
  SaveData::Instance = std::make_shared<SaveData>();
  log.clear();

  SaveLoadManager::LoadGame();
  ASSERT_EQ(log.entries().size(), 1u) << "no reset, no success";
  EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Error);
  EXPECT_EQ(log.entries()[0].text, "Could not read the save file " + path() +
                                       ": Permission denied; it is left as it is, and the progress of "
                                       "this run is only in memory");
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);

  // Play goes on; a save cannot add to a file it cannot read, so it leaves the file too.
  SaveData::Instance->UserCoins += 45;
  SaveLoadManager::SaveGame();
  // Writing 45 here would have destroyed the 300 coins in the file, so the save gives up and
  // reports a problem instead.
  EXPECT_EQ(test::read_file(path()), stored);
  EXPECT_FALSE(std::filesystem::exists(path() + ".corrupt"));
  EXPECT_NE(SaveLoadManager::UnsavedProblem().find(path() + ": cannot read it"), std::string::npos);
  EXPECT_NE(SaveLoadManager::UnsavedProblem().find("Permission denied"), std::string::npos);
  EXPECT_EQ(SaveData::Instance->UserCoins, 45);

  // Once readable again, the next save adds the run's coins to the file.
  pb::set_files(nullptr);
  SaveLoadManager::SaveGame();
  // The 300 coins in the file plus the 45 gained in memory since the failed load.
  EXPECT_EQ(file_json()["UserCoins"], 345);
}

TEST_F(SaveLoadManagerTest, EveryBadFileIsKeptAndNoneOverwritesAnother) {
  struct Case {
    const char* content;
    const char* why;
  };
  const Case cases[] = {
      {"not json", "is not a valid save file: it is not valid JSON"},
      {R"({"settings": true})", "is not a valid save file: it is a JSON object with none of the save file's keys"},
      {R"({"UserCoins": 5000, "hashedSaveData": "0"})", "does not match its digest: it was changed outside the game"},
  };
  // The names the copies get in turn: the plain suffix first, then a number counting up from 1 as
  // the earlier names are taken.
  const char* suffixes[] = {".corrupt", ".corrupt.1", ".corrupt.2"};
  // Unlike the other loops over bad files, this one leaves the earlier copies in place, since they
  // are what forces the next name.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].content);
    test::write_file(path(), cases[i].content);
    SaveData::Instance = std::make_shared<SaveData>();
    log.clear();
    SaveLoadManager::LoadGame();
    expect_reset_and_kept(cases[i].content, cases[i].why, suffixes[i]);
  }
  // Checked again after the whole loop, because a later case could have overwritten a copy that
  // was right when first compared.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(test::read_file(path() + suffixes[i]), cases[i].content) << "kept copies stay as they were";
}

TEST_F(SaveLoadManagerTest, ABadFileMetOnSavingIsKeptAndTheRecordSavedInItsPlace) {
  SaveLoadManager::LoadGame();
  SaveData::Instance->UserCoins = 45;
  // Valid JSON that holds nothing to add to, put in place after the load so that the save is the
  // first to meet it.
  test::write_file(path(), "{}");
  log.clear();
  SaveLoadManager::SaveGame();
  EXPECT_EQ(test::read_file(path() + ".corrupt"), "{}");
  EXPECT_TRUE(log.contains("The save file " + path() +
                           " is not a valid save file: it is a JSON object with none of the save file's keys; it "
                           "is kept as " + path() + ".corrupt and this run's progress is saved in its place"));
  // A bad file met while loading resets the record; one met while saving does not, and the 45
  // coins go into the new file.
  EXPECT_EQ(file_json()["UserCoins"], 45);
}

TEST_F(SaveLoadManagerTest, TemporaryFilesOfAStoppedRunAreRemovedAtTheNextLoad) {
  SaveLoadManager::LoadGame();
  const std::string stale = path() + ".tmp-Ab12Cd";
  // Near misses that must survive: an ending of five characters instead of six, another file's
  // temporary, and a copy kept of a bad save.
  const std::vector<std::string> kept = {path() + ".tmp-short", dir.file("settings.json.tmp-Ab12Cd"),
                                         path() + ".corrupt"};
  for (const std::string& f : kept) test::write_file(f, "x");
  // Cut off in the middle, as a stopped write would leave it; it is deleted, not used for
  // recovery.
  test::write_file(stale, R"({"UserCoins": 9)");
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f << " is not a save's temporary file";
  EXPECT_TRUE(log.contains("Removed 1 temporary file(s) that a stopped run left beside " + path()));
}

TEST_F(SaveLoadManagerTest, ALinkPlantedAsTheLockIsNotFollowed) {
  const std::string outside = dir.file("elsewhere/planted");
  // The folder has to exist: without it, creating a file through the link would fail anyway and
  // the check below would prove nothing.
  std::filesystem::create_directories(dir.file("elsewhere"));
  std::filesystem::create_symlink(outside, path() + ".lock");
  SaveData::Instance->UserCoins = 12;
  SaveLoadManager::SaveGame();
  EXPECT_FALSE(std::filesystem::exists(outside)) << "nothing is made where the link points";
  // A lock that cannot be taken is reported but does not stop the save, so progress is still
  // written.
  EXPECT_TRUE(log.contains("The save file is used without its lock: cannot take the lock " + path() +
                           ".lock: it is a symbolic link, which is not followed"));
  EXPECT_EQ(file_json()["UserCoins"], 12) << "the save itself goes on";
}

}  // namespace
