// The save file: its layout, its digest, and what happens to files that fail the check, cannot be
// read, or cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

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

// Expected log texts, compared in full with their markup. Those for created, saving and reset are
// prefixes: the path of the save file follows them.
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
    // Byte 10 becomes "A", not "0A", so the digest can be shorter than 64 characters.
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(b));
    out += buf;
  }
  return out;
}

class SaveLoadManagerTest : public ::testing::Test {
 protected:
  // The key is global and a test may have changed it, so it is put back before the new record is
  // made. The data path points at this test's own folder, which keeps the tests off any real save
  // file.
  void SetUp() override {
    SaveData::SetIntegrityKey(SaveData::kDefaultIntegrityKey);
    pb::set_persistent_data_path(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
  }
  // Also covers a test that stops early while its own file system is installed: that object is a
  // local of the test and must not stay in use after it.
  void TearDown() override { pb::set_files(nullptr); }

  std::string path() const { return dir.file("SaveFile.json"); }
  ordered_json file_json() const { return ordered_json::parse(test::read_file(path())); }
  // A reset has to reach both the live record and the file; checking one alone would miss a reset
  // that was never saved, or never applied.
  void expect_defaults_in_memory_and_on_disk() {
    EXPECT_EQ(SaveData::Instance->UserCoins, 0);
    EXPECT_EQ(SaveData::Instance->LevelUnlocked, 1);
    EXPECT_EQ(SaveData::Instance->isPlayerUnlocked.items(), (std::vector<bool>{true, false, false, false}));
    const ordered_json j = file_json();
    EXPECT_EQ(j["UserCoins"], 0);
    EXPECT_EQ(j["isPlayerUnlocked"], ordered_json::parse("[true,false,false,false]"));
  }
  // What one LoadGame logs when the digest does not match, in order. The saving line is expected
  // twice before the load reports success.
  std::vector<std::string> mismatch_lines() const {
    return {kChanges, kCreating, kReset + path(), kSaving + path(), kSaving + path(), kLoaded};
  }

  test::TempDir dir;
  // Captures from before SetUp runs, so SetUp must log nothing: some tests compare the whole log.
  pb::LogCapture log;
};

TEST_F(SaveLoadManagerTest, FirstRunWritesDefaultsInThePinnedLayoutWithAMatchingDigest) {
  SaveLoadManager::LoadGame();
  // Without a file the defaults are written and nothing is read back, so no line about loading is
  // expected.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kCreated + path(), kSaving + path()}));

  const std::string text = test::read_file(path());
  EXPECT_EQ(text, test::read_file(std::string(PB_TEST_DATA_DIR) + "/SaveFile.default.json"))
      << "the layout is part of the digest: changing it invalidates every player's file";

  // The digest covers the record with an empty digest field, plus the password.
  ordered_json covered = ordered_json::parse(text);
  // ordered_json keeps the keys in file order and dump(2) restores the two-space layout. A type
  // that sorts its keys would give another text and so another digest.
  covered["hashedSaveData"] = "";
  EXPECT_EQ(file_json()["hashedSaveData"], expected_digest(covered.dump(2), "Pa1ntB4l"));
}

TEST_F(SaveLoadManagerTest, SaveThenLoadKeepsTheRecord) {
  SaveData::Instance->UserCoins = 105;
  SaveData::Instance->isPlayerUnlocked[2] = true;
  SaveLoadManager::SaveGame();
  SaveLoadManager::LoadGame();
  // A load that passes the check adds one line and does not save again.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kSaving + path(), kLoaded}));
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);
  EXPECT_TRUE(SaveData::Instance->isPlayerUnlocked[2]);
}

TEST_F(SaveLoadManagerTest, EditedFilesFailTheCheckAndBecomeDefaults) {
  struct Case {
    const char* what;
    std::function<void(ordered_json&)> edit;
  };
  const Case cases[] = {
      {"coins changed", [](ordered_json& j) { j["UserCoins"] = 99999; }},
      {"password changed", [](ordered_json& j) { j["Password"] = "Other123"; }},
      {"unlock added", [](ordered_json& j) { j["isPlayerUnlocked"][3] = true; }},
      {"digest padded to two digits a byte",
       [](ordered_json& j) {
         // Rebuild the digest with every byte padded; equal only if no byte is below 16.
         ordered_json covered = j;
         // The digest is made over the record with this field empty, so it has to be blanked
         // before hashing.
         covered["hashedSaveData"] = "";
         std::string padded;
         char buf[3];
         for (std::uint8_t b : pb::sha256(covered.dump(2) + j["Password"].get<std::string>())) {
           std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(b));
           padded += buf;
         }
         j["hashedSaveData"] = padded;
       }},
      {"digest in lower case",
       [](ordered_json& j) {
         // The hex value is unchanged, but the digest is compared as text, so "ab" in place of
         // "AB" must fail.
         std::string d = j["hashedSaveData"];
         for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         j["hashedSaveData"] = d;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Coins and unlocks differ from the defaults, so a load that failed to reset them would show.
    SaveData::Instance = std::make_shared<SaveData>(40, 1, BoolList{true, true, false, false});
    SaveLoadManager::SaveGame();
    ordered_json j = file_json();
    c.edit(j);
    // Written with the same indent as the game's own file, so the edit is the only difference.
    test::write_file(path(), j.dump(2));
    // Drops the line logged by SaveGame; entry 0 below is then the first one from LoadGame.
    log.clear();

    SaveLoadManager::LoadGame();
    EXPECT_EQ(log.texts(), mismatch_lines());
    EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Warning);
    expect_defaults_in_memory_and_on_disk();
    EXPECT_FALSE(std::filesystem::exists(path() + ".corrupt")) << "a failed check is not corruption";
  }
}

TEST_F(SaveLoadManagerTest, UnreadableFilesAreKeptAsideAndReplacedByDefaults) {
  struct Case {
    const char* what;
    // A std::string, because the binary case holds zero bytes that would end a C string.
    std::string content;
  };
  // The first three are not JSON at all, the next has the wrong top-level type, and the rest hold
  // a field of the wrong type or out of range. 99999999999, for example, does not fit a 32-bit
  // int, whose largest value is 2147483647. The binary case passes its length, 12, so that its
  // zero bytes are kept.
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
    // Otherwise the copy kept by the previous case could satisfy the check below.
    std::filesystem::remove(path() + ".corrupt");
    SaveData::Instance = std::make_shared<SaveData>(77, 3, BoolList{true, true, true, true});
    test::write_file(path(), c.content);
    log.clear();

    SaveLoadManager::LoadGame();
    expect_defaults_in_memory_and_on_disk();
    EXPECT_EQ(test::read_file(path() + ".corrupt"), c.content) << "the bad file is kept, byte for byte";
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Error);
    EXPECT_NE(log.entries()[0].text.find(path()), std::string::npos);
    const std::vector<std::string> all = log.texts();
    // After the error about reading, the log must match that of a failed check line for line, so
    // both kinds of bad file end in the same reset. The assertion above guarantees that there is a
    // first entry to skip.
    const std::vector<std::string> rest(all.begin() + 1, all.end());
    EXPECT_EQ(rest, mismatch_lines());
  }
}

TEST_F(SaveLoadManagerTest, ASaveFileThatIsAFifoIsUnreadableNotAWait) {
  // Opening a FIFO for reading normally blocks until a writer opens it, and here no writer ever
  // comes.
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  ::alarm(10);  // a blocking open ends the test run instead of hanging it
  SaveLoadManager::LoadGame();
  ::alarm(0);
  expect_defaults_in_memory_and_on_disk();
  EXPECT_TRUE(log.contains("is not a regular file"));
  EXPECT_TRUE(std::filesystem::is_fifo(path() + ".corrupt")) << "kept aside like any unreadable file";
}

TEST_F(SaveLoadManagerTest, MissingKeysKeepTheValuesInMemory) {
  SaveData::Instance->UserCoins = 12;
  SaveLoadManager::SaveGame();
  ordered_json j = file_json();
  // The digest was made with 12 coins. With the key gone, loading leaves the coins in memory as
  // they are, and the check covers the resulting record rather than the file's text: 12 still
  // matches, 13 does not.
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
  // With no file to reset, even the record in memory stays as it was.
  SaveDataEditor::DeleteGameData();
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
  // A new record under the default key, while the file on disk still holds "Other123". The load
  // must reject that file and write one with the current key.
  SaveData::Instance = std::make_shared<SaveData>();
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_TRUE(log.contains(kChanges));
  EXPECT_EQ(file_json()["Password"], "Pa1ntB4l");
}

TEST(IntegrityKeyTest, OnlyEightCharactersOfValidUtf8AreAKey) {
  struct Case {
    std::string key;
    const char* problem;  // a fragment, or "" for a good key
  };
  // Length is counted in characters, not bytes. Some literals are split in two because a hex
  // escape takes in every hex digit after it: "\xa4" followed directly by "1" would be read as one
  // longer escape.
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
    // The empty fragment needs its own branch: find("") succeeds in any text, so a good key would
    // pass even with a problem reported.
    if (*c.problem)
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.key << ": " << problem;
    else
      EXPECT_EQ(problem, "") << c.key;
  }
}

TEST_F(SaveLoadManagerTest, AKeyBeyondAsciiSurvivesTheRoundTrip) {
  // The password is stored in the JSON and also hashed, so a two-byte character must come back
  // from the file unchanged for the digest to match.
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
  SaveData::Instance->Password = "fromfile";
  SaveData::Instance->hashedSaveData = "ABC";
  // Called on a temporary, yet the list is shared with Instance. The password comes from the
  // current key, not from "fromfile", and the digest is empty, the form over which a digest is
  // computed.
  const SaveData copy = SaveData().ClassObject();
  EXPECT_TRUE(copy.isPlayerUnlocked.shares_with(SaveData::Instance->isPlayerUnlocked));
  EXPECT_EQ(copy.Password, "Pa1ntB4l");
  EXPECT_EQ(copy.hashedSaveData, "");
}

// A file system whose writes fail, as on a full disk or a read-only folder.
class FailingWrites : public pb::DesktopFileSystem {
 public:
  // Only writing is replaced; reads still reach the disk, so the older file stays readable after a
  // failed save.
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
  // Must stop here on a mismatch, since the lines below index entry 1.
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[1].level, pb::LogLevel::Error);
  EXPECT_NE(log.entries()[1].text.find(path()), std::string::npos);
  EXPECT_NE(log.entries()[1].text.find("No space left on device"), std::string::npos);

  // Reading back the stale file would lose the 105 coins.
  SaveLoadManager::LoadGame();
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);

  // Back to the normal file system. Once a save succeeds, loading reads the file again, and the
  // only line logged is the one for success.
  pb::set_files(nullptr);
  SaveLoadManager::SaveGame();
  EXPECT_EQ(file_json()["UserCoins"], 105);
  log.clear();
  SaveLoadManager::LoadGame();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kLoaded}));
}

}  // namespace
