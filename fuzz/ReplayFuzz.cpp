// Any bytes as a replay file: the reader never crashes, hangs or allocates past the file's size,
// and what it accepts encodes and reads back the same. Inputs whose first byte is odd are taken
// as an unpacked body, wrapped in a valid preamble and packed, so the fuzzer reaches the frame
// decoder past the checksum.
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

#include "Check.h"
#include "progress/ReplayFile.h"

namespace {

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string wrap_body(std::string_view body) {
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), 1);
  packed.resize(packed_size);
  std::string file = "PBREPLAY";
  put_u32(file, kReplayFormatVersion);
  put_u32(file, 1);
  put_u32(file, static_cast<std::uint32_t>(packed.size()));
  put_u32(file, static_cast<std::uint32_t>(body.size()));
  put_u32(file, static_cast<std::uint32_t>(
                    crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return file + packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string file = size > 0 && (data[0] & 1) ? wrap_body(in.substr(1)) : std::string(in);
  Replay replay;
  std::string error;
  if (!DecodeReplay(file, replay, error)) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    return 0;
  }
  Replay again;
  FUZZ_CHECK(DecodeReplay(EncodeReplay(replay), again, error), "what was read writes back readable");
  FUZZ_CHECK(again.frames.size() == replay.frames.size(), "frame count kept");
  FUZZ_CHECK(again.summary == replay.summary && again.pose_digest == replay.pose_digest, "summary kept");
  for (std::size_t i = 0; i < replay.frames.size(); ++i) {
    const ReplayFrame& a = replay.frames[i];
    const ReplayFrame& b = again.frames[i];
    FUZZ_CHECK(std::memcmp(&a.dt, &b.dt, sizeof a.dt) == 0 && a.held == b.held && a.pressed == b.pressed &&
                   a.pose == b.pose && a.clicks == b.clicks,
               "frames kept");
  }
  return 0;
}
