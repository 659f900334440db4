#pragma once
// Saving, loading and resetting SaveData::Instance in "SaveFile.json" in the persistent data
// folder. The file carries a SHA-256 digest of its progress; a file that fails the check, or that
// cannot be read at all, is replaced by default progress. Nothing here throws or returns a
// status: what happens goes to the log, and SaveData::Instance is always usable afterwards.
#include <string>

#include "platform/core/Behaviour.h"

class SaveLoadManager : public pb::Behaviour {
 public:
  /// Works out the digest and writes the file (atomically). A failed write is logged with the
  /// path and reason; the record in memory stays and the next save tries again.
  static void SaveGame();
  /// Reads and checks the file, or creates it when missing.
  static void LoadGame();
  /// If the file exists: deletes it, puts in a default record and writes it again.
  static void ResetSavedGame();

  /// Files bigger than this are not save files.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

 private:
  static std::string GetFilePath();
  static std::string JsonConvertor();
  static std::string GetHashedData(const std::string& gamedatacontents);
  static void ReplaceWithDefaults();
};
