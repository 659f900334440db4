/*
 * Maps each path to its whole contents, so paths match only as exact strings and no directory has
 * to exist first. Reading, removing or renaming a missing file fails with a message in the error
 * argument, while a write replaces what was there and reports success.
 */
#pragma once
// A file system held in memory, so a fuzz run touches no disk and each input starts clean.
#include <map>
#include <string>

#include "platform/services/Files.h"

namespace fuzz {

class MemoryFiles final : public pb::FileSystem {
 public:
  std::map<std::string, std::string> files;

  bool exists(const std::string& path) override { return files.contains(path); }
  std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes,
                                      std::string& error) override {
    const auto it = files.find(path);
    if (it == files.end()) {
      error = "No such file or directory";
      return std::nullopt;
    }
    // The limit is inclusive: with max_bytes at 10, a 10-byte file is read and an 11-byte one
    // refused.
    if (it->second.size() > max_bytes) {
      error = "file is larger than " + std::to_string(max_bytes) + " bytes";
      return std::nullopt;
    }
    return it->second;
  }
  bool write_atomic(const std::string& path, std::string_view data, std::string&) override {
    files[path] = std::string(data);
    return true;
  }
  bool remove(const std::string& path, std::string& error) override {
    if (files.erase(path) == 0) {
      error = "No such file or directory";
      return false;
    }
    return true;
  }
  bool rename(const std::string& from, const std::string& to, std::string& error) override {
    const auto it = files.find(from);
    if (it == files.end()) {
      error = "No such file or directory";
      return false;
    }
    // Inserting into a std::map keeps iterators valid, so the source entry can still be read here.
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
  }
};

}  // namespace fuzz
