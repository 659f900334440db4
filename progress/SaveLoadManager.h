#pragma once
// Saving, loading and resetting SaveData::Instance in "SaveFile.json" in the persistent data
// folder. The file carries a SHA-256 digest of its progress. Every save and load holds the lock
// "SaveFile.json.lock" beside it, and a save reads the file again and adds to it what the record
// gained since it last met the file, so two processes on one folder lose none of each other's
// coins; only a reset replaces the file.
//
// A file that was read and found bad (not a save file, a failed digest check, another integrity
// key) is set aside as "SaveFile.json.corrupt" (then ".corrupt.1", ...; none is overwritten) with
// a message saying why, and progress starts again from the defaults. A file that cannot be read
// (no permission, an I/O error) is left as it is, and the progress of the run stays in memory.
// Nothing here throws: what happens goes to the log, and SaveData::Instance is always usable
// afterwards.
#include <string>

#include "platform/core/Behaviour.h"

class SaveLoadManager : public pb::Behaviour {
 public:
  /// Adds what the record gained since it was loaded to what the file holds now (coins added,
  /// unlocks or-ed, the higher level count), works out the digest and writes the file
  /// (atomically); the record then holds what was written. A failed save is logged with the path
  /// and the step, the record in memory stays as it was, and the next save tries again.
  static void SaveGame();
  /// Reads and checks the file, or creates it when missing.
  static void LoadGame();
  /// If the file exists: puts in a default record and writes it in the file's place.
  static void ResetSavedGame();
  /// Empty when the progress in memory is on disk; otherwise why the last save failed, naming
  /// the file and the step (for a process that ends now and must say its progress is lost).
  static const std::string& UnsavedProblem();

  /// The save file's name in the persistent data folder.
  static constexpr const char* kFileName = "SaveFile.json";
  /// Files bigger than this are not save files.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

 private:
  static std::string GetFilePath();
  static void ReplaceWithDefaults();
};
