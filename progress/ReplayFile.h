#pragma once
// A recorded match: where it started (the world's clock, random generator and fixed-step backlog
// as the match scene began, and the session's mode, arena, difficulty and gun), then each frame's
// time step, the input actions the game read that frame and the buttons clicked before it, and at
// the end the match summary and a digest of every pose, for checking a re-simulation.
//
// On disk: "PBREPLAY", format version (u32), flags (u32, bit 0: the match was played to its end),
// the body's packed and unpacked lengths (u32 each) and the body's CRC-32, then the body packed
// with zlib. Numbers are little-endian. Reading takes any bytes: a file that is not such a replay
// is refused with a message, never a crash or a hang, and no length in it is trusted beyond the
// bytes that are there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kReplayFormatVersion = 1;
/// Largest replay file read or written (bytes).
inline constexpr std::uint32_t kMaxReplayFileBytes = 16u << 20;
/// Largest unpacked body (bytes).
inline constexpr std::uint32_t kMaxReplayBodyBytes = 64u << 20;
/// Most frames in one replay: over four hours at 60 frames a second, ten minutes at 1600.
inline constexpr std::uint32_t kMaxReplayFrames = 1'000'000;
/// Most button clicks recorded before one frame.
inline constexpr std::uint32_t kMaxClicksPerFrame = 16;
/// File name ending of a replay.
inline constexpr std::string_view kReplayExtension = ".pbreplay";

struct ReplayFrame {
  double dt = 0.0;  // real seconds the frame took, as given to the world's step
  std::uint8_t held = 0;     // Input::State
  std::uint8_t pressed = 0;
  float move[2] = {0.0f, 0.0f};
  float look[2] = {0.0f, 0.0f};
  std::vector<std::string> clicks;  // object names of the buttons clicked before this frame
  std::uint8_t pose = 0;     // low byte of the digest of the combatants' poses after the frame
};

struct ReplayHeader {
  std::uint32_t format_version = kReplayFormatVersion;
  std::string game_version;
  bool finished = false;  // the match was played to its end, not stopped
  std::string date;       // UTC, "YYYY-MM-DD HH:MM:SS"
  std::string driver;     // who played: "player", "autopilot" or "script"
  // The session.
  std::string mode;  // "ffa" or "war"
  std::string arena;
  std::string difficulty;
  std::int32_t gun = 0;
  // The world as the match scene began (World::SceneStart).
  std::uint64_t seed = 0;
  std::uint64_t random[4] = {};
  double time = 0.0;
  double unscaled_time = 0.0;
  double realtime = 0.0;
  std::uint64_t frame_count = 0;
  float time_scale = 1.0f;
  float fixed_delta_time = 1.0f / 60.0f;
  float maximum_delta_time = 1.0f / 3.0f;
  std::int32_t target_frame_rate = -1;
  double fixed_accumulator = 0.0;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
  std::string summary;          // the match summary as JSON (Simulation::to_json)
  std::uint64_t pose_digest = 0;  // over the poses after every frame
};

/// The file's bytes.
std::string EncodeReplay(const Replay& replay);
/// Reads a file's bytes; false with `error` saying what is wrong. Checks the format, not the game
/// version (the caller compares it with its own).
bool DecodeReplay(std::string_view bytes, Replay& replay, std::string& error);

/// Reads a replay file (at most kMaxReplayFileBytes); false with `error` naming the file.
bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error);
/// Writes it atomically: a temporary file in the same folder, flushed to disk, renamed over.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error);

/// How many recordings `replays/` keeps (the oldest beyond go).
inline constexpr std::size_t kKeptReplays = 20;
/// The folder of recordings in the data folder, and the one of those kept on purpose.
std::string ReplaysFolder();
std::string KeptReplaysFolder();
/// Removes the oldest recordings of `folder` beyond `keep`.
void PruneReplays(const std::string& folder, std::size_t keep);
/// The recordings of both folders, newest first (by name, which begins with the date).
std::vector<std::string> ListReplays();
/// Moves a recording into the kept folder, where no pruning reaches it; false with `error`.
bool KeepReplay(const std::string& path, std::string& error);
/// Whether `path` is in the kept folder.
bool IsKeptReplay(const std::string& path);

