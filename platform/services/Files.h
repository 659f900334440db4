#pragma once
// Whole-file access and the persistent data folder. The game reaches files only through
// `files()`, so tests can put a failing or recording file system in its place.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pb {

class World;

/// Why a read gave no text: nothing is there; what is there cannot be the file asked for (not a
/// regular file, or too large), which a caller may set aside; or the file could not be read at all
/// (no permission, an I/O error), which says nothing about its content and is best left alone.
enum class ReadFailure { None, Missing, NotFit, CannotRead };

/// An exclusive hold on a lock file, let go when the object is destroyed. `held()` is false when
/// the lock could not be taken.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(std::function<void()> release) : release_(std::move(release)), held_(true) {}
  ~FileLock() {
    if (release_) release_();
  }
  FileLock(FileLock&& other) noexcept : release_(std::exchange(other.release_, {})), held_(std::exchange(other.held_, false)) {}
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  std::function<void()> release_;
  bool held_ = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool exists(const std::string& path) = 0;
  /// The whole file, or nullopt with `error` set. Files over `max_bytes` are refused, and so is
  /// anything that is not a regular file (a FIFO, a device, a folder), without waiting on it.
  virtual std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes,
                                              std::string& error) = 0;
  /// read_all, telling in `failure` why it gave nothing. This one: Missing when the file does not
  /// exist, else CannotRead (nothing is set aside on its word).
  virtual std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes,
                                               std::string& error, ReadFailure& failure);
  /// Replaces the file so that a crash leaves the old content or the new, never a mix: writes a
  /// temporary file of its own in the same folder (a fresh name each time, so writers saving the
  /// same file at once do not meet), flushes it to disk, then renames it over the target.
  /// Creates missing parent folders. False with `error` set when anything fails; the error names
  /// the file at fault (the temporary file or the target).
  virtual bool write_atomic(const std::string& path, std::string_view data, std::string& error) = 0;
  virtual bool remove(const std::string& path, std::string& error) = 0;
  /// Renames, replacing `to` if it exists.
  virtual bool rename(const std::string& from, const std::string& to, std::string& error) = 0;
  /// Renames only if nothing is at `to`; `taken` tells that something was. This one checks, then
  /// renames (not atomic: for file systems no other process shares).
  virtual bool rename_no_replace(const std::string& from, const std::string& to, std::string& error,
                                 bool& taken);
  /// Takes an exclusive lock on the file at `path` (made if missing), waiting for other holders,
  /// in this process or another. Taken again by the thread that holds it, it only counts. Not held
  /// with `error` set when the file cannot be opened; a symbolic link is never followed. This one
  /// holds at once and guards nothing (for file systems no other process shares).
  virtual FileLock lock(const std::string& path, std::string& error);
  /// Removes the temporary files write_atomic left beside `path` when its writer was killed, and
  /// returns how many. Call it only while holding the lock every writer of `path` holds while it
  /// writes, so none of them is still in use. This one has none to remove.
  virtual int remove_stale_temporaries(const std::string& path);
};

/// The real file system (POSIX calls).
class DesktopFileSystem : public FileSystem {
 public:
  bool exists(const std::string& path) override;
  std::optional<std::string> read_all(const std::string& path, std::size_t max_bytes,
                                      std::string& error) override;
  std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes, std::string& error,
                                       ReadFailure& failure) override;
  bool write_atomic(const std::string& path, std::string_view data, std::string& error) override;
  bool remove(const std::string& path, std::string& error) override;
  bool rename(const std::string& from, const std::string& to, std::string& error) override;
  bool rename_no_replace(const std::string& from, const std::string& to, std::string& error, bool& taken) override;
  FileLock lock(const std::string& path, std::string& error) override;
  int remove_stale_temporaries(const std::string& path) override;
};

/// The file system in use: the current world's, else the calling thread's, else the desktop one.
FileSystem& files();
/// Installs `fs` (not owned) for the calling thread or, with nullptr, the desktop one again.
void set_files(FileSystem* fs);
/// Installs `fs` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_files(World& world, FileSystem* fs);

/// The persistent per-user data folder: set by --data-dir, else $XDG_DATA_HOME/paintball-arena,
/// else ~/.local/share/paintball-arena; the current world's own folder instead where one was set
/// for it (set_local_data_path). No trailing separator. Safe from any thread: the process's
/// folder is worked out once, and a reference to it stays good after another one is set.
const std::string& persistent_data_path();
/// Sets the process's folder (the application at start-up; tests between runs).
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
