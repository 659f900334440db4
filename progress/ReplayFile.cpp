/*
 * Turns a match recording into compact bytes and back, and looks after the folders such recordings
 * live in. Encoding writes the header and per-frame columns into an unpacked body, deflates it and
 * puts a fixed preamble in front. Decoding goes the other way, checking the preamble, the lengths
 * and the checksum before it parses the body. Writer and Reader are mirror images, so the order of
 * calls in the encoding half is the format itself, and a change to one half needs the same change
 * in the other. The file functions wrap this codec with size limits and messages that carry the
 * path, while the folder functions rely on file names sorting by date.
 */
#include "progress/ReplayFile.h"

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <iterator>
#include <vector>

#include <zlib.h>

#include "platform/services/Files.h"

namespace {

// Eight bare characters with no terminating zero, so comparisons and appends go by sizeof.
constexpr char kMagic[8] = {'P', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
// The mark plus five u32 fields: version at offset 8, flags at 12, packed length at 16, unpacked
// length at 20 and checksum at 24. The packed body starts at byte 28.
constexpr std::size_t kPreambleBytes = 8 + 4 * 5;
constexpr std::uint32_t kFinishedFlag = 1;
// Click names are cut to this length on writing, and the reader refuses a header text or click
// name beyond it.
constexpr std::size_t kMaxText = 4096;  // longest text field (the summary has its own limit)

// A frame's first byte says which of its values differ from the frame before.
enum FrameBits : std::uint8_t {
  kNewDt = 1,
  kNewMove = 2,
  kNewLook = 4,
  kNewButtons = 8,
  kClicks = 16,
};

// Appends values to a growing string, lowest byte first whatever the machine's own order:
// 0x01020304 becomes 04 03 02 01. Floats go through their bit pattern, so they come back bit for
// bit.
class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    u64(bits);
  }
  // A u32 length, then the raw bytes without a terminator; an empty string takes four bytes.
  void text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out_.append(s);
  }
  // By reference, so callers can append raw bytes and move the finished string out.
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Reads from a byte range; every read past the end sets failed() and yields zeros, so a decoder
// checks once per record instead of after every field.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  std::size_t left() const { return in_.size() - at_; }
  std::uint8_t u8() {
    if (!take(1)) return 0;
    return static_cast<std::uint8_t>(in_[at_ - 1]);
  }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in_[at_ - 4 + static_cast<std::size_t>(i)]);
    return v;
  }
  // The low half is read in a statement of its own because the two operands of | may be evaluated
  // in either order, and the halves must be taken from the stream in sequence.
  std::uint64_t u64() {
    const std::uint64_t low = u32();
    return low | (static_cast<std::uint64_t>(u32()) << 32);
  }
  float f32() {
    const std::uint32_t bits = u32();
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double f64() {
    const std::uint64_t bits = u64();
    double v = 0.0;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // The length is checked against both the caller's limit and the bytes left before a string is
  // built, so a false length costs no allocation. Either failure marks the whole reader as failed.
  std::string text(std::size_t max) {
    const std::uint32_t n = u32();
    if (n > max || !take(n)) {
      failed_ = true;
      return {};
    }
    return std::string(in_.substr(at_ - n, n));
  }

 private:
  // Compares with what is left instead of adding to the position, so a huge n cannot overflow, and
  // at_ never passes the end. Once failed, it refuses later reads too and the position stays put.
  bool take(std::size_t n) {
    if (failed_ || n > left()) {
      failed_ = true;
      return false;
    }
    at_ += n;
    return true;
  }
  std::string_view in_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Field order here must match read_header exactly, as nothing in the stream names the fields.
// Signed values travel as their unsigned bit pattern: a target_frame_rate of -1 is stored as
// 0xFFFFFFFF and cast back. The format version and finished flag are absent because they go in the
// preamble.
void write_header(Writer& w, const ReplayHeader& h) {
  w.text(h.game_version);
  w.text(h.date);
  w.text(h.driver);
  w.text(h.mode);
  w.text(h.arena);
  w.text(h.difficulty);
  w.u32(static_cast<std::uint32_t>(h.gun));
  w.u64(h.seed);
  for (std::uint64_t word : h.random) w.u64(word);
  w.f64(h.time);
  w.f64(h.unscaled_time);
  w.f64(h.realtime);
  w.u64(h.frame_count);
  w.f32(h.time_scale);
  w.f32(h.fixed_delta_time);
  w.f32(h.maximum_delta_time);
  w.u32(static_cast<std::uint32_t>(h.target_frame_rate));
  w.f64(h.fixed_accumulator);
}

// Checks nothing itself: after a short read the remaining fields are zero or empty, and
// decode_body tests failed() before it uses them.
void read_header(Reader& r, ReplayHeader& h) {
  h.game_version = r.text(kMaxText);
  h.date = r.text(kMaxText);
  h.driver = r.text(kMaxText);
  h.mode = r.text(kMaxText);
  h.arena = r.text(kMaxText);
  h.difficulty = r.text(kMaxText);
  h.gun = static_cast<std::int32_t>(r.u32());
  h.seed = r.u64();
  for (std::uint64_t& word : h.random) word = r.u64();
  h.time = r.f64();
  h.unscaled_time = r.f64();
  h.realtime = r.f64();
  h.frame_count = r.u64();
  h.time_scale = r.f32();
  h.fixed_delta_time = r.f32();
  h.maximum_delta_time = r.f32();
  h.target_frame_rate = static_cast<std::int32_t>(r.u32());
  h.fixed_accumulator = r.f64();
}

// Compares representations, not values: 0.0 and -0.0 count as different and so are stored, while a
// NaN equals an identical NaN. An unchanged value is therefore exactly reproducible from the frame
// before.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Frames are stored by column, each column in frame order: the change bits of every frame, then
// the new time steps, moves, looks and buttons, the clicks, and the pose bytes. The numbers of a
// column go byte plane by byte plane (every first byte, then every second...): sign and exponent
// bytes repeat and pack well apart from the noisy low bytes of the mantissas.
template <class T>
void put_planes(Writer& w, const std::vector<T>& values) {
  // The planes follow the machine's memory layout. On a little-endian one, the floats 1.0 (00 00
  // 80 3F) and 2.0 (00 00 00 40) are written as 00 00, 00 00, 80 00, 3F 40.
  std::vector<std::uint8_t> raw(values.size() * sizeof(T));
  if (!raw.empty()) std::memcpy(raw.data(), values.data(), raw.size());
  for (std::size_t plane = 0; plane < sizeof(T); ++plane)
    for (std::size_t i = 0; i < values.size(); ++i) w.u8(raw[i * sizeof(T) + plane]);
}

template <class T>
std::vector<T> get_planes(Reader& r, std::size_t n) {
  // n counts values, not bytes. Dividing what is left, rather than multiplying n, avoids overflow,
  // and the test comes before the buffers are allocated. On failure the result is empty, so a
  // caller must check failed() before indexing it.
  if (n > r.left() / sizeof(T)) {
    r.fail();
    return {};
  }
  std::vector<std::uint8_t> raw(n * sizeof(T));
  for (std::size_t plane = 0; plane < sizeof(T); ++plane)
    for (std::size_t i = 0; i < n; ++i) raw[i * sizeof(T) + plane] = r.u8();
  std::vector<T> values(n);
  if (n) std::memcpy(values.data(), raw.data(), raw.size());
  return values;
}

std::string encode_body(const Replay& replay) {
  Writer w;
  write_header(w, replay.header);
  w.u32(static_cast<std::uint32_t>(replay.frames.size()));
  std::vector<double> dts;
  std::vector<float> moves, looks;
  std::vector<std::uint8_t> buttons;
  // Starts at the default frame, as the decoder's running frame does. A first frame with zero
  // movement thus stores no move, and changing the defaults of ReplayFrame would change what
  // existing files mean.
  ReplayFrame last;
  for (const ReplayFrame& f : replay.frames) {
    std::uint8_t bits = 0;
    if (!same_bits(f.dt, last.dt)) bits |= kNewDt;
    if (!same_bits(f.move[0], last.move[0]) || !same_bits(f.move[1], last.move[1])) bits |= kNewMove;
    if (!same_bits(f.look[0], last.look[0]) || !same_bits(f.look[1], last.look[1])) bits |= kNewLook;
    if (f.held != last.held || f.pressed != last.pressed) bits |= kNewButtons;
    if (!f.clicks.empty()) bits |= kClicks;
    w.u8(bits);
    if (bits & kNewDt) dts.push_back(f.dt);
    if (bits & kNewMove) moves.insert(moves.end(), {f.move[0], f.move[1]});
    if (bits & kNewLook) looks.insert(looks.end(), {f.look[0], f.look[1]});
    // Two three-bit sets share one byte, held in the low bits: held 5 and pressed 2 give 5 + 16 =
    // 21. Higher bits of either are not stored.
    if (bits & kNewButtons) buttons.push_back(static_cast<std::uint8_t>((f.held & 7u) | ((f.pressed & 7u) << 3)));
    // Only the values that are compared are carried forward; clicks and pose are stored per frame,
    // not as changes.
    last.dt = f.dt;
    std::copy(std::begin(f.move), std::end(f.move), std::begin(last.move));
    std::copy(std::begin(f.look), std::end(f.look), std::begin(last.look));
    last.held = f.held;
    last.pressed = f.pressed;
  }
  put_planes(w, dts);
  put_planes(w, moves);
  put_planes(w, looks);
  // Single bytes have just one plane, so this plain loop writes what get_planes<std::uint8_t>
  // reads.
  for (std::uint8_t b : buttons) w.u8(b);
  for (const ReplayFrame& f : replay.frames) {
    if (f.clicks.empty()) continue;
    // Clicks beyond the limit are dropped and long names shortened, which keeps the record within
    // what decode_body accepts.
    const std::size_t n = std::min<std::size_t>(f.clicks.size(), kMaxClicksPerFrame);
    w.u8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) w.text(f.clicks[i].substr(0, kMaxText));
  }
  for (const ReplayFrame& f : replay.frames) w.u8(f.pose);
  w.text(replay.summary);
  w.u64(replay.pose_digest);
  return std::move(w.bytes());
}

// Parses an already unpacked body, filling `replay` as it goes, so on failure it is left half
// filled; DecodeReplay passes a temporary for that reason. The columns must be read in the order
// encode_body wrote them.
bool decode_body(std::string_view body, Replay& replay, std::string& error) {
  Reader r(body);
  read_header(r, replay.header);
  if (r.failed()) {
    error = "its header is cut short or holds a text longer than any the game writes";
    return false;
  }
  // The clock's values are put into a world as they stand: each must be one a world can hold.
  const ReplayHeader& h = replay.header;
  const auto within = [](double v, double low, double high) { return v >= low && v <= high; };  // false for NaN
  if (!within(h.time, 0.0, 1e9) || !within(h.unscaled_time, 0.0, 1e9) || !within(h.realtime, 0.0, 1e9) ||
      !within(h.time_scale, 0.0, 100.0) || !within(h.fixed_delta_time, 1e-4, 1.0) ||
      !within(h.maximum_delta_time, 1e-4, 10.0) || !within(h.fixed_accumulator, 0.0, 10.0)) {
    error = "its header holds a clock no game keeps";
    return false;
  }
  const std::uint32_t count = r.u32();
  // Every frame takes at least two bytes (its change bits and its pose): a count beyond what the
  // rest can hold is a lie.
  if (count > kMaxReplayFrames || count > r.left() / 2) {
    error = "it claims " + std::to_string(count) + " frames, more than its " + std::to_string(r.left()) +
            " bytes can hold";
    return false;
  }
  std::vector<std::uint8_t> bits(count);
  // Totals of stored values, which give the column lengths since the file does not state them. A
  // move or a look counts two, one for each axis: three frames with new moves mean six floats.
  std::size_t n_dt = 0, n_move = 0, n_look = 0, n_buttons = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    bits[i] = r.u8();
    // Any bit outside the five known ones is refused: 33 has bit 32 set and fails, while 31
    // passes.
    if (bits[i] & ~(kNewDt | kNewMove | kNewLook | kNewButtons | kClicks)) {
      error = "frame " + std::to_string(i + 1) + " is not in the replay format";
      return false;
    }
    n_dt += bits[i] & kNewDt ? 1 : 0;
    n_move += bits[i] & kNewMove ? 2 : 0;
    n_look += bits[i] & kNewLook ? 2 : 0;
    n_buttons += bits[i] & kNewButtons ? 1 : 0;
  }
  const std::vector<double> dts = get_planes<double>(r, n_dt);
  const std::vector<float> moves = get_planes<float>(r, n_move);
  const std::vector<float> looks = get_planes<float>(r, n_look);
  const std::vector<std::uint8_t> buttons = get_planes<std::uint8_t>(r, n_buttons);
  // Has to come before the frames are rebuilt: a failed get_planes returns an empty vector, and
  // the loop below indexes the columns without bounds checks.
  if (r.failed()) {
    error = "it ends inside the frames' input";
    return false;
  }
  replay.frames.clear();
  replay.frames.reserve(count);
  // Declared outside the loop so that a value whose change bit is clear carries over from the
  // frame before. Clicks do not carry over and are emptied each time.
  ReplayFrame f;
  std::size_t at_dt = 0, at_move = 0, at_look = 0, at_buttons = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    f.clicks.clear();
    if (bits[i] & kNewDt) f.dt = dts[at_dt++];
    if (bits[i] & kNewMove) {
      f.move[0] = moves[at_move++];
      f.move[1] = moves[at_move++];
    }
    if (bits[i] & kNewLook) {
      f.look[0] = looks[at_look++];
      f.look[1] = looks[at_look++];
    }
    if (bits[i] & kNewButtons) {
      f.held = buttons[at_buttons] & 7u;
      f.pressed = (buttons[at_buttons++] >> 3) & 7u;
    }
    // Phrased as "not within the range" so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(f.dt >= 0.0 && f.dt <= 3600.0)) {
      error = "frame " + std::to_string(i + 1) + " has a time step that no frame takes";
      return false;
    }
    // Moves are -1..1 on each axis; a look is degrees of turn in one frame.
    const auto fits = [](float v, float limit) { return v >= -limit && v <= limit; };  // false for NaN
    if (!fits(f.move[0], 2.0f) || !fits(f.move[1], 2.0f) || !fits(f.look[0], 36000.0f) || !fits(f.look[1], 36000.0f)) {
      error = "frame " + std::to_string(i + 1) + " has a move or a look that no input gives";
      return false;
    }
    replay.frames.push_back(f);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!(bits[i] & kClicks)) continue;
    const std::uint8_t n = r.u8();
    // Zero is refused because the change bit already promised at least one click; the encoder
    // writes no count for a frame without clicks.
    if (n == 0 || n > kMaxClicksPerFrame) {
      error = "frame " + std::to_string(i + 1) + " claims " + std::to_string(n) + " clicks";
      return false;
    }
    for (std::uint8_t c = 0; c < n && !r.failed(); ++c) replay.frames[i].clicks.push_back(r.text(kMaxText));
    if (r.failed()) {
      error = "it ends inside the clicks of frame " + std::to_string(i + 1);
      return false;
    }
  }
  // Reads past the end give zeros here, and the single check after the digest catches them.
  for (std::uint32_t i = 0; i < count; ++i) replay.frames[i].pose = r.u8();
  // The summary may be far longer than other texts, so its limit is that of the whole body; the
  // reader still holds it to the bytes that remain.
  replay.summary = r.text(kMaxReplayBodyBytes);
  replay.pose_digest = r.u64();
  if (r.failed()) {
    error = "it ends before the match summary";
    return false;
  }
  if (r.left() != 0) {
    error = "it has " + std::to_string(r.left()) + " bytes after the match summary";
    return false;
  }
  return true;
}

// For the preamble, at fixed offsets. It does no bounds check, so the caller must have made sure
// that at + 4 bytes exist.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

// The lengths and the checksum can only be written once the body is packed, so the body is built
// first and the preamble afterwards. The CRC covers the unpacked bytes, which lets the reader
// check the result of unpacking.
std::string EncodeReplay(const Replay& replay) {
  const std::string body = encode_body(replay);
  // The worst-case size for this input. compress2 takes it as the buffer's capacity and replaces
  // it with the length used, to which the string is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
  packed.resize(packed_size);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  Writer w;
  w.bytes().append(kMagic, sizeof kMagic);
  w.u32(replay.header.format_version);
  w.u32(replay.header.finished ? kFinishedFlag : 0u);
  w.u32(static_cast<std::uint32_t>(packed.size()));
  w.u32(static_cast<std::uint32_t>(body.size()));
  w.u32(crc);
  w.bytes() += packed;
  return std::move(w.bytes());
}

// Checks run from cheap to costly, and each one guards the next. The caller's `replay` is replaced
// only on full success and is untouched on any failure.
bool DecodeReplay(std::string_view bytes, Replay& replay, std::string& error) {
  if (bytes.size() < kPreambleBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "it is not a replay (no replay mark at its start)";
    return false;
  }
  const std::uint32_t version = read_u32(bytes, 8);
  const std::uint32_t flags = read_u32(bytes, 12);
  const std::uint32_t packed = read_u32(bytes, 16);
  const std::uint32_t unpacked = read_u32(bytes, 20);
  const std::uint32_t crc = read_u32(bytes, 24);
  if (version != kReplayFormatVersion) {
    error = "it is in replay format " + std::to_string(version) + "; this game reads format " +
            std::to_string(kReplayFormatVersion);
    return false;
  }
  if (flags & ~kFinishedFlag) {
    error = "its flags are not in the replay format";
    return false;
  }
  // The size check above ensures this subtraction cannot wrap below zero.
  if (packed != bytes.size() - kPreambleBytes) {
    error = "it says its body has " + std::to_string(packed) + " bytes, but " +
            std::to_string(bytes.size() - kPreambleBytes) + " follow (cut short or padded)";
    return false;
  }
  // zlib packs at best about 1032 to 1: a body said to unpack to more than that is a lie.
  if (unpacked > kMaxReplayBodyBytes || unpacked / 1100 > packed + 64) {
    error = "its body would unpack to " + std::to_string(unpacked) + " bytes, more than any replay holds";
    return false;
  }
  std::string body(unpacked, '\0');
  uLongf got = unpacked;
  const int z = uncompress(reinterpret_cast<Bytef*>(body.data()), &got,
                           reinterpret_cast<const Bytef*>(bytes.data() + kPreambleBytes), packed);
  // Unpacking to fewer bytes than stated still returns Z_OK, so the length needs its own test.
  if (z != Z_OK || got != unpacked) {
    error = "its body does not unpack to the length it gives (damaged)";
    return false;
  }
  if (static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(got))) !=
      crc) {
    error = "its body does not match its checksum (damaged)";
    return false;
  }
  Replay out;
  out.header.format_version = version;
  out.header.finished = (flags & kFinishedFlag) != 0;
  if (!decode_body(body, out, error)) return false;
  replay = std::move(out);
  return true;
}

// The size limit is handed to the read itself. Reasons are gathered in `why` so that the final
// message can put the path in front.
bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error) {
  std::string why;
  const auto bytes = pb::files().read_all(path, kMaxReplayFileBytes, why);
  if (!bytes) {
    error = "cannot read the replay " + path + ": " + why;
    return false;
  }
  if (!DecodeReplay(*bytes, replay, why)) {
    error = "the replay " + path + " cannot be read: " + why;
    return false;
  }
  return true;
}

// Holds to the same limit as ReadReplayFile and checks it before touching the disk, so an
// oversized recording leaves any file already at `path` as it was.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error) {
  const std::string bytes = EncodeReplay(replay);
  if (bytes.size() > kMaxReplayFileBytes) {
    error = "the replay " + path + " would take " + std::to_string(bytes.size()) + " bytes, more than a replay may";
    return false;
  }
  return pb::files().write_atomic(path, bytes, error);
}

std::string ReplaysFolder() { return pb::path_join(pb::persistent_data_path(), "replays"); }
std::string KeptReplaysFolder() { return pb::path_join(ReplaysFolder(), "kept"); }

namespace {
// Looks at the folder's own entries without descending, so listing the recordings folder does not
// pick up the kept ones inside it. A folder that cannot be opened gives an empty list. The result
// is in ascending order, oldest first, which PruneReplays depends on.
std::vector<std::filesystem::path> replays_in(const std::string& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == kReplayExtension) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

void PruneReplays(const std::string& folder, std::size_t keep) {
  const std::vector<std::filesystem::path> found = replays_in(folder);
  std::error_code ec;
  // Names begin with the date and time of the match, so their order is the matches' order.
  for (std::size_t i = 0; i + keep < found.size(); ++i) std::filesystem::remove(found[i], ec);
}

bool KeepReplay(const std::string& path, std::string& error) {
  std::error_code ec;
  // A folder that already exists is not an error here, so this is harmless on later calls.
  std::filesystem::create_directories(KeptReplaysFolder(), ec);
  if (ec) {
    error = "cannot make the folder " + KeptReplaysFolder() + ": " + ec.message();
    return false;
  }
  // The file name is unchanged, so a kept recording still sorts by its date in ListReplays.
  return pb::files().rename(path, pb::path_join(KeptReplaysFolder(), std::filesystem::path(path).filename().string()),
                            error);
}

// Compares paths only and never looks at the disk, so the answer does not depend on the file
// existing.
bool IsKeptReplay(const std::string& path) {
  return std::filesystem::path(path).parent_path() == std::filesystem::path(KeptReplaysFolder());
}

std::vector<std::string> ListReplays() {
  std::vector<std::pair<std::string, std::string>> all;  // by file name, then path
  for (const std::string& folder : {ReplaysFolder(), KeptReplaysFolder()})
    for (const auto& p : replays_in(folder)) all.emplace_back(p.filename().string(), p.string());
  // Sorting by file name rather than by full path interleaves the two folders by date; sorting by
  // path would group the recordings by folder.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  for (auto& [name, path] : all) out.push_back(std::move(path));
  return out;
}
