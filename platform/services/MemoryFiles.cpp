/*
 * Answers each path from two in-memory layers before asking the file system below: written_ holds
 * whole contents, and removed_ masks paths that must look absent even if below_ has them. A path
 * sits in at most one of the two, because writing unmasks it while removing drops its content and
 * masks it. Only exists and read_file are called on below_, so no change reaches it.
 */
#include "platform/services/MemoryFiles.h"

#include <limits>

namespace pb {
namespace {
constexpr const char* kMissing = "No such file or directory";
}  // namespace

bool MemoryFiles::exists(const std::string& path) {
  if (written_.count(path)) return true;
  return !removed_.count(path) && below_.exists(path);
}

std::optional<std::string> MemoryFiles::read_all(const std::string& path, std::size_t max_bytes, std::string& error) {
  ReadFailure failure = ReadFailure::None;
  return read_file(path, max_bytes, error, failure);
}

std::optional<std::string> MemoryFiles::read_file(const std::string& path, std::size_t max_bytes, std::string& error,
                                                  ReadFailure& failure) {
  if (const auto it = written_.find(path); it != written_.end()) {
    if (it->second.size() > max_bytes) {
      failure = ReadFailure::NotFit;
      error = "is larger than " + std::to_string(max_bytes) + " bytes";
      return std::nullopt;
    }
    failure = ReadFailure::None;
    return it->second;
  }
  if (removed_.count(path)) {
    failure = ReadFailure::Missing;
    error = kMissing;
    return std::nullopt;
  }
  return below_.read_file(path, max_bytes, error, failure);
}

bool MemoryFiles::write_atomic(const std::string& path, std::string_view data, std::string&) {
  written_[path] = std::string(data);
  removed_.erase(path);
  return true;
}

bool MemoryFiles::remove(const std::string& path, std::string& error) {
  if (!exists(path)) {
    error = kMissing;
    return false;
  }
  written_.erase(path);
  removed_.insert(path);
  return true;
}

bool MemoryFiles::rename(const std::string& from, const std::string& to, std::string& error) {
  // No size cap applies here, and a file found only below is copied into memory under its new
  // name.
  std::optional<std::string> data = read_all(from, std::numeric_limits<std::size_t>::max(), error);
  if (!data) return false;
  // Without this return the steps below would store the content and then erase it, since both
  // names are one key.
  if (from == to) return true;
  written_[to] = std::move(*data);
  removed_.erase(to);
  written_.erase(from);
  removed_.insert(from);
  return true;
}

}  // namespace pb
