#pragma once
// The game's log. Texts are written exactly as the game gives them, rich-text colour tags
// ("<color=Green>...</color>") included; sinks decide how to show them. With no sink installed
// the log is silent.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view text) = 0;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

/// Sinks are not owned; remove a sink before it dies.
void add_sink(LogSink* sink);
void remove_sink(LogSink* sink);

/// Turns colour tags into ANSI escapes (for a terminal) or drops them (for plain text).
std::string render_rich_text(std::string_view text, bool ansi);
}  // namespace log

/// Records every line while it lives; tests read `entries()`.
class LogCapture final : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void write(LogLevel level, std::string_view text) override;
  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> texts() const;
  bool contains(std::string_view fragment) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
};

/// While it lives, what is written to the process's standard error stream (file descriptor 2),
/// by libraries that print their own diagnostics (the sound library probing for a device, the
/// window system looking for a display), is held back from the terminal; when it ends, each line
/// goes to the log as an info line headed by `source`. Lines the game logs meanwhile are held back
/// too: keep it round the library call alone. Main thread only.
class LibraryOutputToLog {
 public:
  explicit LibraryOutputToLog(std::string source);
  ~LibraryOutputToLog();
  LibraryOutputToLog(const LibraryOutputToLog&) = delete;
  LibraryOutputToLog& operator=(const LibraryOutputToLog&) = delete;

 private:
  std::string source_;
  int saved_ = -1;    // the real standard error
  int captured_ = -1; // where it is written meanwhile
};

/// Writes to stderr; colour tags become terminal colours when stderr is a terminal.
class TerminalLogSink final : public LogSink {
 public:
  explicit TerminalLogSink(LogLevel min_level = LogLevel::Info);
  void write(LogLevel level, std::string_view text) override;

 private:
  LogLevel min_level_;
  bool ansi_;
};

/// Writes raw lines (tags kept) to a new file. The last run's file, if any, is kept beside it as
/// "<path>.1" (replacing an older one). Warnings and errors reach the file at once; other lines
/// within a second (a helper thread flushes what is pending), and all of them when the sink dies.
class FileLogSink final : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;
  bool is_open() const { return file_ != nullptr; }
  /// Why the file could not be opened (or the previous one kept), empty when all went well.
  const std::string& error() const { return error_; }
  void write(LogLevel level, std::string_view text) override;

  /// Longest time a line waits in memory before it reaches the file (seconds).
  static constexpr double kFlushSeconds = 1.0;

 private:
  struct Flusher;
  std::FILE* file_ = nullptr;
  std::string error_;
  std::unique_ptr<Flusher> flusher_;
};

}  // namespace pb
