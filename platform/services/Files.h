#pragma once
// Whole-file access and the persistent data folder. The game reaches files only through
// `files()`, so tests can put a failing or recording file system in its place.
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool exists(const std::string& path) = 0;
  /// The whole file, or nullopt with `error` set. Files over `max_bytes` are refused, and so is
  /// anything that is not a regular file (a FIFO, a device, a folder), without waiting on it.
  virtual std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes,
                                              std::string& error) = 0;
  /// Replaces the file so that a crash leaves the old content or the new, never a mix: writes a
  /// temporary file of its own in the same folder (a fresh name each time, so writers saving the
  /// same file at once do not meet), flushes it to disk, then renames it over the target.
  /// Creates missing parent folders. False with `error` set when anything fails; the error names
  /// the file at fault (the temporary file or the target).
  virtual bool write_atomic(const std::string& path, std::string_view data, std::string& error) = 0;
  virtual bool remove(const std::string& path, std::string& error) = 0;
  /// Renames, replacing `to` if it exists.
  virtual bool rename(const std::string& from, const std::string& to, std::string& error) = 0;
};

/// The real file system (POSIX calls).
class DesktopFileSystem : public FileSystem {
 public:
  bool exists(const std::string& path) override;
  std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes,
                                      std::string& error) override;
  bool write_atomic(const std::string& path, std::string_view data, std::string& error) override;
  bool remove(const std::string& path, std::string& error) override;
  bool rename(const std::string& from, const std::string& to, std::string& error) override;
};

/// The file system in use; the desktop one unless a test installed another.
FileSystem& files();
/// Installs `fs` (not owned) or, with nullptr, the desktop one again.
void set_files(FileSystem* fs);

/// The persistent per-user data folder: set by --data-dir, else $XDG_DATA_HOME/paintball-arena,
/// else ~/.local/share/paintball-arena; the current world's own folder instead where one was set
/// for it (set_local_data_path). No trailing separator.
const std::string& persistent_data_path();
void set_persistent_data_path(std::string path);
/// Gives the current world (the calling thread outside any world) a data folder of its own, so a
/// match played beside others keeps its save apart; nullopt goes back to the process's folder. A
/// world made later on the thread starts with the thread's folder.
void set_local_data_path(std::optional<std::string> path);
/// The default folder from the environment, as described above.
std::string default_data_path();
/// Empty when the default folder is a per-user one; otherwise a sentence saying that neither
/// variable is set and where the files go instead, for the log.
std::string default_data_path_problem();

/// Joins two path parts with one separator between them.
std::string path_join(std::string_view folder, std::string_view name);

}  // namespace pb
