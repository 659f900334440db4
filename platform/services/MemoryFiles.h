#pragma once
// A file system that keeps every change in memory over one it only reads: a world given it reads
// the shipped files (and the files it wrote itself) and never changes anything on disk. A match
// played again beside the live one (a replay, a kill cam) saves into it, so its coins never reach
// the player's save file.
#include <map>
#include <set>
#include <string>

#include "platform/services/Files.h"

namespace pb {

class MemoryFiles final : public FileSystem {
 public:
  /// Reads what was not written here from `below` (not owned; it outlives this).
  explicit MemoryFiles(FileSystem& below) : below_(below) {}

  bool exists(const std::string& path) override;
  std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes, std::string& error) override;
  std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes, std::string& error,
                                       ReadFailure& failure) override;
  bool write_atomic(const std::string& path, std::string_view data, std::string& error) override;
  bool remove(const std::string& path, std::string& error) override;
  bool rename(const std::string& from, const std::string& to, std::string& error) override;

  /// Every file written here and still present, by path.
  const std::map<std::string, std::string>& written() const { return written_; }

 private:
  FileSystem& below_;
  std::map<std::string, std::string> written_;
  std::set<std::string> removed_;  // files of `below_` removed here
};

}  // namespace pb
