#include "platform/services/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <deque>
#include <map>
#include <mutex>

#include "platform/core/WorldLocal.h"
#include "platform/core/WorldService.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pb {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

// One write may take fewer bytes than offered: if 4 of 10 are accepted, `done` is 4 and the next
// call sends the other 6. A call interrupted by a signal is simply repeated.
bool write_all(int fd, std::string_view data, std::string& error) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno_text(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a new file beside `path` named "<path>.tmp-" and six random letters, for this writer
// alone: O_EXCL never opens a file that is there already (nor follows a link planted at the name),
// so two processes or threads saving the same file at once each write their own. Returns the
// descriptor, or -1 with errno set and `temp` naming the last name tried.
int create_temporary(const std::string& path, std::string& temp) {
  static std::atomic<std::uint64_t> counter{0};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The counter keeps two threads apart when they read the same clock value, and the process id
  // does so for two processes.
  std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + ".tmp-";
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The upper bits are used because the low bits of this kind of generator repeat after short
      // cycles. The subtraction leaves out the string's closing zero byte, giving 62 letters.
      temp += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // Only a name already taken is worth another try; any other error, such as a missing
    // permission, would just repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Gives "saves" for "saves/a.dat", "." for "a.dat" and "/" for "/a.dat", so the result can always
// be opened as a folder.
std::string parent_folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FileSystem& desktop_files() {
  static DesktopFileSystem desktop;  // keeps nothing: one serves every thread
  return desktop;
}
const WorldService<FileSystem> g_files{&desktop_files};

// The process's data folder, read from any thread. Every folder ever set is kept (there are a
// handful in a run), so the reference a reader holds stays good when another thread sets a new
// one; the current one is published through an atomic pointer.
std::mutex g_data_path_mutex;
std::deque<std::string> g_data_paths;  // guarded by g_data_path_mutex; only ever grows
std::atomic<const std::string*> g_data_path{nullptr};

const std::string& publish_data_path(std::string path, bool replace) {
  const std::lock_guard hold(g_data_path_mutex);
  if (const std::string* now = g_data_path.load(std::memory_order_acquire); now && !replace) return *now;
  const std::string* kept = &g_data_paths.emplace_back(std::move(path));
  g_data_path.store(kept, std::memory_order_release);
  return *kept;
}
// A world's own folder, when it has one (a world starts with its thread's).
pb::WorldLocal<std::optional<std::string>> g_local_data_path{pb::Inherit::ThreadValue};

}  // namespace

// True for folders too, and false for a link whose target is missing, because stat follows links.
bool DesktopFileSystem::exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> DesktopFileSystem::read_all(const std::string& path,
                                                       std::size_t max_bytes, std::string& error) {
  ReadFailure failure = ReadFailure::None;
  return read_file(path, max_bytes, error, failure);
}

std::optional<std::string> DesktopFileSystem::read_file(const std::string& path, std::size_t max_bytes,
                                                        std::string& error, ReadFailure& failure) {
  // Without blocking: opening a FIFO for reading would otherwise wait for a writer forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // A missing folder on the way, or a file where one should be: nothing can be at the path.
    failure = errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing : ReadFailure::CannotRead;
    error = errno_text(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failure = ReadFailure::CannotRead;
    error = errno_text(errno);
    ::close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    failure = ReadFailure::NotFit;
    error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = ReadFailure::CannotRead;
      error = errno_text(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      failure = ReadFailure::NotFit;
      error = "file is larger than " + std::to_string(max_bytes) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  failure = ReadFailure::None;
  return out;
}

bool DesktopFileSystem::write_atomic(const std::string& path, std::string_view data,
                                     std::string& error) {
  const std::string folder = parent_folder(path);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create folder " + folder + ": " + ec.message();
    return false;
  }
  // Each error names the file and the step at fault: the temporary file or the target.
  std::string temp;
  const int fd = create_temporary(path, temp);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + errno_text(errno);
    return false;
  }
  bool ok = write_all(fd, data, error);
  if (!ok) error = "cannot write " + temp + ": " + error;
  if (ok && ::fsync(fd) != 0) {
    error = "cannot flush " + temp + " to disk: " + errno_text(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = "cannot close " + temp + ": " + errno_text(errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path + ": " + errno_text(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#ifdef __EMSCRIPTEN__
  // A page's files live in memory: they go to the browser's storage now, so a tab closed right
  // after a save keeps it.
  // One copy runs at a time; writes during it are taken by one more copy after it.
  EM_ASM({
    if (Module.pbSyncing) {
      Module.pbSyncAgain = true;
      return;
    }
    Module.pbSyncing = true;
    FS.syncfs(false, function done(e) {
      if (e) console.error('Could not keep the files: ' + e);
      if (Module.pbSyncAgain) {
        Module.pbSyncAgain = false;
        FS.syncfs(false, done);
      } else {
        Module.pbSyncing = false;
      }
    });
  });
#endif
  return true;
}

// A file that does not exist counts as a failure.
bool DesktopFileSystem::remove(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0) {
    error = errno_text(errno);
    return false;
  }
  return true;
}

// An existing file at `to` is replaced without a warning.
bool DesktopFileSystem::rename(const std::string& from, const std::string& to, std::string& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = errno_text(errno);
    return false;
  }
  return true;
}

bool DesktopFileSystem::rename_no_replace(const std::string& from, const std::string& to, std::string& error,
                                          bool& taken) {
  taken = false;
#ifdef __EMSCRIPTEN__
  // A page's file system has no such flag, and one thread: nothing can take the name between the
  // look and the rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    taken = true;
    error = errno_text(EEXIST);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno_text(errno);
  return false;
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) {
    taken = true;
    error = errno_text(errno);
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    error = errno_text(errno);
    return false;
  }
  // A file system without the flag: a hard link is made only where nothing is, then the old name
  // goes.
  if (::link(from.c_str(), to.c_str()) != 0) {
    taken = errno == EEXIST;
    error = errno_text(errno);
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    error = errno_text(errno);
    ::unlink(to.c_str());
    return false;
  }
  return true;
#endif
}

namespace {

// The locks this thread holds, by path: a lock taken again while held only counts, so a save
// inside a load (both of which lock) does not wait for itself.
struct HeldLock {
  int fd = -1;
  int depth = 0;
};
thread_local std::map<std::string, HeldLock> t_held_locks;

// One count of the hold on `path`; the last one closes the file, which lets the lock go.
FileLock count_of(const std::string& path) {
  return FileLock([path] {
    if (auto held = t_held_locks.find(path); held != t_held_locks.end() && --held->second.depth == 0) {
      ::close(held->second.fd);
      t_held_locks.erase(held);
    }
  });
}

}  // namespace

FileLock DesktopFileSystem::lock(const std::string& path, std::string& error) {
  if (auto it = t_held_locks.find(path); it != t_held_locks.end()) {
    ++it->second.depth;
    return count_of(path);
  }
  // Never through a link: one planted at the name would have the lock made or truncated anywhere.
  constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(parent_folder(path), ec);
    fd = ::open(path.c_str(), kFlags, 0644);
  }
  if (fd < 0) {
    error = errno == ELOOP ? "cannot take the lock " + path + ": it is a symbolic link, which is not followed"
                           : "cannot open the lock " + path + ": " + errno_text(errno);
    return {};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot take the lock " + path + ": it is not a regular file";
    ::close(fd);
    return {};
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error = "cannot take the lock " + path + ": " + errno_text(errno);
    ::close(fd);
    return {};
  }
  t_held_locks[path] = HeldLock{fd, 1};
  return count_of(path);
}

int DesktopFileSystem::remove_stale_temporaries(const std::string& path) {
  const std::string folder = parent_folder(path);
  const std::string prefix = path.substr(path.find_last_of('/') + 1) + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The names create_temporary makes: the prefix and six letters or digits.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool ours = true;
    for (char c : name.substr(prefix.size())) ours = ours && std::isalnum(static_cast<unsigned char>(c));
    struct stat st {};
    if (!ours || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

std::optional<std::string> FileSystem::read_file(const std::string& path, std::size_t max_bytes, std::string& error,
                                                 ReadFailure& failure) {
  if (!exists(path)) {
    failure = ReadFailure::Missing;
    error = "No such file or directory";
    return std::nullopt;
  }
  auto text = read_all(path, max_bytes, error);
  failure = text ? ReadFailure::None : ReadFailure::CannotRead;
  return text;
}

bool FileSystem::rename_no_replace(const std::string& from, const std::string& to, std::string& error, bool& taken) {
  taken = exists(to);
  if (taken) {
    error = "File exists";
    return false;
  }
  return rename(from, to, error);
}

FileLock FileSystem::lock(const std::string&, std::string&) {
  return FileLock([] {});
}

int FileSystem::remove_stale_temporaries(const std::string&) { return 0; }

FileSystem& files() { return g_files.get(); }
void set_files(FileSystem* fs) { g_files.set_for_thread(fs); }
void set_files(World& world, FileSystem* fs) { g_files.set(world, fs); }

// A relative XDG_DATA_HOME is ignored, as if unset. With HOME as "/h" the result is
// "/h/.local/share/paintball-arena"; with neither variable it is relative to the current folder.
std::string default_data_path() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return path_join(xdg, "paintball-arena");
  const char* home = std::getenv("HOME");
  if (home && *home) return path_join(path_join(home, ".local/share"), "paintball-arena");
  return "paintball-arena";
}

// Empty when there is no problem. The test has to match the choices in default_data_path, or the
// message would describe a folder that is not used.
std::string default_data_path_problem() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if ((xdg && *xdg == '/') || (home && *home)) return {};
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return std::string("neither XDG_DATA_HOME nor HOME is set, so the save file and the log go to "
                     "the folder 'paintball-arena' in the current folder") +
         (ec ? std::string() : " (" + (here / "paintball-arena").string() + ")") +
         "; give --data-dir to choose another";
}

const std::string& persistent_data_path() {
  if (const std::optional<std::string>& own = *g_local_data_path) return *own;
  if (const std::string* path = g_data_path.load(std::memory_order_acquire)) return *path;
  return publish_data_path(default_data_path(), false);
}

void set_persistent_data_path(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  publish_data_path(std::move(path), true);
}

// Passing nullopt removes the override, and persistent_data_path falls back to the shared folder.
void set_local_data_path(std::optional<std::string> path) {
  if (path)
    while (path->size() > 1 && path->back() == '/') path->pop_back();
  *g_local_data_path = std::move(path);
}

// Leaves one slash at the join: "a/" and "/b" give "a/b". An empty folder adds none, so "" and
// "/b" give "b", a relative path.
std::string path_join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out += name;
  return out;
}

}  // namespace pb
