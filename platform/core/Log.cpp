/*
 * Hands each log line to the registered sinks in the order they were added, under one process-wide
 * lock. The sinks here record lines in memory, show them on a terminal or write them to a file,
 * where a helper thread flushes info lines. Separately, a scoped guard points descriptor 2 at a
 * memory file and, when it ends, replays the caught text through the same log.
 */
#include "platform/core/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace pb {
namespace {

// The sinks are the process's (one terminal, one log file); a lock lets worlds on several threads
// write, one line at a time.
std::vector<LogSink*>& sinks() {
  static std::vector<LogSink*> all;
  return all;
}
std::recursive_mutex& sinks_lock() {
  // Recursive, so a sink that logs from inside its own write re-enters on the same thread instead
  // of deadlocking.
  static std::recursive_mutex lock;
  return lock;
}

const char* level_prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    case LogLevel::Info: break;
  }
  return "";
}

// ANSI colour for a rich-text colour name; unknown names get no colour.
const char* ansi_colour(std::string_view name) {
  // Compared in lower case, so "Green" and "green" pick the same colour.
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "red") return "\x1b[31m";
  if (lower == "green") return "\x1b[32m";
  if (lower == "yellow") return "\x1b[33m";
  if (lower == "blue") return "\x1b[34m";
  if (lower == "magenta") return "\x1b[35m";
  if (lower == "cyan") return "\x1b[36m";
  if (lower == "white") return "\x1b[37m";
  // Orange is not among the basic ANSI colours, so it takes entry 208 of the 256-colour palette.
  if (lower == "orange") return "\x1b[38;5;208m";
  return nullptr;
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
  const std::lock_guard hold(sinks_lock());
  for (LogSink* s : sinks()) s->write(level, text);
}
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

void add_sink(LogSink* sink) {
  const std::lock_guard hold(sinks_lock());
  sinks().push_back(sink);
}
void remove_sink(LogSink* sink) {
  const std::lock_guard hold(sinks_lock());
  // Drops every registration of this pointer. Taking the lock waits out a write running on another
  // thread, so once this returns the sink can be destroyed.
  std::erase(sinks(), sink);
}

// One pass that copies text and swallows colour tags. "<color=Green>Hi</color>" has its first '>'
// at 12, the tag reads "color=Green" and copying resumes at 13; the result is "Hi", wrapped in the
// green and reset escapes when `ansi` is set. A tag with an unknown colour is still removed.
std::string render_rich_text(std::string_view text, bool ansi) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.starts_with("color=")) {
          const char* code = ansi_colour(tag.substr(6));
          if (ansi && code) out += code;
          i = close + 1;
          continue;
        }
        if (tag == "/color") {
          if (ansi) out += "\x1b[0m";
          i = close + 1;
          continue;
        }
      }
    }
    // A '<' that is unclosed or opens some other tag also lands here and stays as text.
    out += text[i++];
  }
  return out;
}

}  // namespace log

LogCapture::LogCapture() { log::add_sink(this); }
LogCapture::~LogCapture() { log::remove_sink(this); }

void LogCapture::write(LogLevel level, std::string_view text) {
  entries_.push_back({level, std::string(text)});
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.text);
  return out;
}

bool LogCapture::contains(std::string_view fragment) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

TerminalLogSink::TerminalLogSink(LogLevel min_level)
    : min_level_(min_level), ansi_(::isatty(STDERR_FILENO) != 0) {}

void TerminalLogSink::write(LogLevel level, std::string_view text) {
  // Relies on the enum running from Info up to Error: a minimum of Warning drops Info alone.
  if (level < min_level_) return;
  const std::string line = log::render_rich_text(text, ansi_);
  std::fprintf(stderr, "%s%s\n", level_prefix(level), line.c_str());
}

// Flushes the file once a second while lines are pending. stdio locks the stream for each call,
// so the flush and the game's writes never interleave inside a line.
struct FileLogSink::Flusher {
  std::FILE* file;
  // Atomic because the sink's write sets it without taking `mutex`.
  std::atomic<bool> pending{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;

  // The thread starts with every signal blocked, so signals meant for the game (Ctrl-C, SIGTERM)
  // reach the game's own thread.
  explicit Flusher(std::FILE* f) : file(f) {
    // A new thread inherits its creator's signal mask, so the block must come before the thread is
    // made and the old mask return after.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~Flusher() {
    {
      // Setting `stop` under the mutex keeps it from falling between run()'s test and its wait,
      // where the wake-up would be missed and join() held for a full interval.
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_one();
    thread.join();
  }
  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
      wake.wait_for(lock, std::chrono::duration<double>(kFlushSeconds));
      // The flag is cleared before the flush, so a line written meanwhile sets it again for the
      // next round.
      if (pending.exchange(false)) std::fflush(file);
    }
  }
};

FileLogSink::FileLogSink(const std::string& path) {
  // Keep the last session's log for a look after a crash.
  if (std::rename(path.c_str(), (path + ".1").c_str()) != 0 && errno != ENOENT)
    error_ = "cannot keep the previous log as " + path + ".1: " + std::strerror(errno);
  // Comes after the rename, since "w" empties an existing file; "e" closes the descriptor on exec,
  // so programs started later do not inherit it.
  file_ = std::fopen(path.c_str(), "we");
  if (!file_) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return;
  }
#ifndef __EMSCRIPTEN__  // a page has no threads: each line is written through at once
  flusher_ = std::make_unique<Flusher>(file_);
#endif
}

FileLogSink::~FileLogSink() {
  // The flusher's thread uses file_, so it must be joined before the file closes; fclose then
  // writes out what is still buffered.
  flusher_.reset();
  if (file_) std::fclose(file_);
}

void FileLogSink::write(LogLevel level, std::string_view text) {
  if (!file_) return;
  // A string_view need not end in a null, hence the explicit length.
  std::fprintf(file_, "%s%.*s\n", level_prefix(level), static_cast<int>(text.size()), text.data());
  if (level != LogLevel::Info || !flusher_)
    std::fflush(file_);
  else
    flusher_->pending.store(true, std::memory_order_relaxed);
}

LibraryOutputToLog::LibraryOutputToLog(std::string source) : source_(std::move(source)) {
#if defined(__linux__)
  // Sends text already buffered to the real stderr before the swap.
  std::fflush(stderr);
  captured_ = ::memfd_create("pb-library-output", MFD_CLOEXEC);
  if (captured_ < 0) return;
  // Asks for a descriptor of 3 or above, so the saved copy never occupies a standard stream's
  // number.
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || ::dup2(captured_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(captured_);
    // Tells the destructor that nothing was swapped.
    saved_ = captured_ = -1;
  }
#endif
}

LibraryOutputToLog::~LibraryOutputToLog() {
  if (captured_ < 0) return;
  // Flushed before stderr is restored, so buffered library text still lands in the memory file.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // Reads from an explicit offset, because the writes left the shared file position at the end.
    const ssize_t n = ::pread(captured_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  ::close(captured_);
  // Splits into lines and skips blank ones: "a\n\nb" logs "a" and "b", the last needing no
  // newline.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) log::info(source_ + ": " + text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace pb
