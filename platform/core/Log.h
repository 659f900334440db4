#pragma once
// The game's log. Texts are written exactly as the game gives them, rich-text colour tags
// ("<color=Green>...</color>") included; sinks decide how to show them. With no sink installed
// the log is silent.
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

/// Writes to stderr; colour tags become terminal colours when stderr is a terminal.
class TerminalLogSink final : public LogSink {
 public:
  explicit TerminalLogSink(LogLevel min_level = LogLevel::Info);
  void write(LogLevel level, std::string_view text) override;

 private:
  LogLevel min_level_;
  bool ansi_;
};

/// Appends raw lines (tags kept) to a file, truncated when the sink opens it.
class FileLogSink final : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;
  bool is_open() const { return file_ != nullptr; }
  void write(LogLevel level, std::string_view text) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace pb
