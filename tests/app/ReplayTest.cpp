// Recorded matches: the file format and its refusals, checking a replay against its record, and
// recording the game's own matches as the window and headless runs do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <zlib.h>

#include "app/GameVersion.h"
#include "progress/ReplayFile.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/Simulation.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/input/SettingsStore.h"
#include "platform/ui/Widgets.h"
#include "scenes/ReplaysScreen.h"
#include "support/GameWorld.h"

namespace {

// A replay built by hand, with distinct values so that a lost or swapped field shows up.
// header.frame_count is 750 while frames holds 50: the two are stored separately and need not
// agree.
Replay small_replay() {
  Replay r;
  r.header.game_version = "1.2.3";
  r.header.date = "2027-01-02 10:00:00";
  r.header.driver = "player";
  r.header.mode = "war";
  r.header.arena = "paint_yard";
  r.header.difficulty = "Hard";
  r.header.gun = 2;
  r.header.seed = 99;
  r.header.random[0] = 0x0123456789abcdefull;
  r.header.random[3] = 7;
  r.header.time = 12.5;
  r.header.frame_count = 750;
  r.header.fixed_accumulator = 0.004;
  for (int i = 0; i < 50; ++i) {
    ReplayFrame f;
    // 1/60 has no exact binary form, so the exact comparison after reading back would notice a
    // step time rounded on the way.
    f.dt = i % 7 == 0 ? 0.021 : 1.0 / 60.0;
    f.held = static_cast<std::uint8_t>(i % 3 == 0 ? 1 : 0);
    f.pressed = static_cast<std::uint8_t>(i % 9 == 0 ? 1 : 0);
    f.move[0] = i % 2 ? 0.70710677f : 0.0f;
    f.move[1] = 1.0f;
    f.look[0] = 0.1f * static_cast<float>(i);
    f.look[1] = -0.05f;
    // Frames with no click, one click and two clicks all occur, and the pair on frame 20 also
    // fixes the order of clicks within a frame.
    if (i == 10) f.clicks = {"gamePause"};
    if (i == 20) f.clicks = {"gameResume", "gamePause"};
    // The cast keeps the low byte, so frame 7 gets 259 - 256 = 3. As 37 is odd, no value repeats
    // within the 50 frames.
    f.pose = static_cast<std::uint8_t>(i * 37);
    r.frames.push_back(f);
  }
  r.summary = "{\"result\":\"win\"}\n";
  r.pose_digest = 0xfeedull;
  return r;
}

// Unpacks a file's body, lets `change` edit it, and packs it again with true lengths and checksum:
// the way to reach the body's own checks past the checksum.
std::string with_body(const std::string& file, const std::function<void(std::string&)>& change) {
  // The file starts with 28 plain bytes: the format version at 8, the packed size at 16, the
  // unpacked size at 20 and the checksum at 24. The zlib-packed body follows from byte 28.
  std::uint32_t size = 0;
  std::memcpy(&size, file.data() + 20, 4);
  std::string body(size, '\0');
  uLongf got = size;
  uncompress(reinterpret_cast<Bytef*>(body.data()), &got, reinterpret_cast<const Bytef*>(file.data() + 28),
             static_cast<uLong>(file.size() - 28));
  change(body);
  // compressBound gives the worst-case size. compress2 then replaces packed_size with the real
  // one, and the buffer must be cut to it or the file would carry padding.
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), 6);
  packed.resize(packed_size);
  std::string out = file.substr(0, 28);
  const auto put = [&out](std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  put(16, static_cast<std::uint32_t>(packed.size()));
  put(20, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the unpacked body, so it is taken from body after the change and not from
  // packed.
  put(24, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
  return out + packed;
}

// Where the frame count stands in small_replay()'s body: after the header, which is what is left
// of the body of the same replay without frames once its count, summary and digest are taken off.
std::size_t frame_count_offset() {
  Replay none = small_replay();
  none.frames.clear();
  const std::string file = EncodeReplay(none);
  std::uint32_t body = 0;
  std::memcpy(&body, file.data() + 20, 4);
  // Counted back from the end: 8 bytes of digest, the summary with its 4-byte length, and the
  // 4-byte frame count. With the 17-character summary that is 8 + 21 + 4 = 33 bytes before the end
  // of the body.
  return body - 4 - (4 + none.summary.size()) - 8;
}

TEST(ReplayFile, EverythingRecordedReadsBackBitForBit) {
  const Replay r = small_replay();
  Replay back;
  std::string error;
  ASSERT_TRUE(DecodeReplay(EncodeReplay(r), back, error)) << error;
  EXPECT_EQ(back.header.game_version, "1.2.3");
  EXPECT_EQ(back.header.mode, "war");
  EXPECT_EQ(back.header.difficulty, "Hard");
  EXPECT_EQ(back.header.gun, 2);
  EXPECT_EQ(back.header.random[0], r.header.random[0]);
  EXPECT_EQ(back.header.frame_count, 750u);
  EXPECT_EQ(back.header.fixed_accumulator, 0.004);
  // Must hold before the loop, which indexes both lists by the same i.
  ASSERT_EQ(back.frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const ReplayFrame& a = r.frames[i];
    const ReplayFrame& b = back.frames[i];
    EXPECT_TRUE(a.dt == b.dt && a.held == b.held && a.pressed == b.pressed && a.move[0] == b.move[0] &&
                a.move[1] == b.move[1] && a.look[0] == b.look[0] && a.look[1] == b.look[1] &&
                a.clicks == b.clicks && a.pose == b.pose)
        << "frame " << i;
  }
  EXPECT_EQ(back.summary, r.summary);
  EXPECT_EQ(back.pose_digest, r.pose_digest);
}

TEST(ReplayFile, BadFilesAreRefusedWithAReason) {
  const std::string good = EncodeReplay(small_replay());
  // Overwrites four bytes in the plain part of the file and leaves everything else, so the size or
  // version it changes no longer fits the rest.
  const auto patched = [&](std::size_t at, std::uint32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  std::string flipped = good;
  // Flipping one bit guarantees a changed byte whatever stood there. The middle of the file lies
  // in the packed body.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  // The rows go roughly from the outside in: the file's kind and version, its sizes, its checksum,
  // then the body's contents. Frame numbers in messages count from 1, so the byte just after the
  // frame count belongs to frame 1, and frames[3] is reported as frame 4.
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a replay"},
      {"another kind of file", std::string("{\"UserCoins\": 5}") + std::string(40, ' '), "not a replay"},
      {"a later format", patched(8, kReplayFormatVersion + 1), "format 2"},
      {"cut short", good.substr(0, good.size() - 9), "cut short"},
      {"padded", good + "xyz", "cut short or padded"},
      {"a body said to be huge", patched(20, 0xF0000000u), "more than any replay holds"},
      {"a body longer than it unpacks to", patched(20, 5000), "does not unpack"},
      {"a damaged byte", flipped, "damaged"},
      {"more frames than bytes", with_body(good, [](std::string& b) {
         const std::uint32_t lie = 900'000;
         std::memcpy(b.data() + frame_count_offset(), &lie, 4);
       }),
       "claims 900000 frames"},
      {"an unknown frame bit", with_body(good, [](std::string& b) { b[frame_count_offset() + 4] = '\x80'; }),
       "frame 1 is not in the replay format"},
      {"a clock that runs backwards", [] {
         // The bad value goes through the encoder, which writes it as it is with a matching
         // checksum, so the refusal comes from the check on the value itself.
         Replay r = small_replay();
         r.header.time_scale = -1.0f;
         return EncodeReplay(r);
       }(), "a clock no game keeps"},
      {"an input no device gives", [] {
         Replay r = small_replay();
         r.frames[3].look[0] = std::nanf("");
         return EncodeReplay(r);
       }(), "frame 4 has a move or a look"},
      {"bytes after the summary", with_body(good, [](std::string& b) { b += "tail"; }), "after the match summary"},
  };
  for (const auto& c : cases) {
    Replay out;
    std::string error;
    EXPECT_FALSE(DecodeReplay(c.bytes, out, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

class ReplayCheck : public test::GameWorldFixture {
 protected:
  // Plays a whole match in the fixture's world and returns its record. Recording is switched on
  // before start() so that the record can begin with the match. A failed start is an EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  Replay record_match(const char* mode, std::uint64_t seed) {
    app::SimulateOptions options;
    options.mode = mode;
    GameManager::Instance().InitializeGame();
    app::Simulation sim(world, input, options, seed);
    sim.set_recording(true);
    std::string error;
    EXPECT_TRUE(sim.start(error)) << error;
    sim.run();
    return sim.recording();
  }
};

TEST_F(ReplayCheck, ARecordedMatchPlaysAgainAsRecordedAndAnAlteredOneDivergesWhereAltered) {
  const Replay recorded = record_match("war", 11);
  ASSERT_TRUE(recorded.header.finished);
  EXPECT_EQ(recorded.header.game_version, app::GameVersion());
  EXPECT_EQ(recorded.header.driver, "autopilot");
  // Also makes frames[900] below a valid index.
  ASSERT_GT(recorded.frames.size(), 1000u);
  // Status 0 means the replay played as recorded, 1 that it played but differed, and 2 that it
  // could not be played at all.
  const app::VerifyOutcome same = app::VerifyReplay(recorded);
  EXPECT_EQ(same.status, 0) << same.message;

  // The player turns where the record says it did not: the poses part at that very frame.
  Replay altered = recorded;
  // Index 900 is the 901st frame, the number the message gives. Only the look is changed; the
  // recorded pose stays, so the replayed pose no longer matches it.
  altered.frames[900].look[0] += 20.0f;
  const app::VerifyOutcome moved = app::VerifyReplay(altered);
  EXPECT_EQ(moved.status, 1);
  EXPECT_NE(moved.message.find("diverges at frame 901 of"), std::string::npos) << moved.message;

  // A summary that does not match what was played is named as such.
  Replay lied = recorded;
  // The frames are untouched, so the poses agree to the end and the summary is the only difference
  // left to report.
  lied.summary = "{}\n";
  const app::VerifyOutcome summary = app::VerifyReplay(lied);
  EXPECT_EQ(summary.status, 1);
  EXPECT_NE(summary.message.find("summary differs"), std::string::npos) << summary.message;
}

TEST_F(ReplayCheck, AReplayWhoseSessionThisGameLacksIsRefused) {
  const struct {
    const char* mode;
    const char* arena;
    const char* difficulty;
    const char* says;
  } cases[] = {
      {"duel", "paint_yard", "Normal", "not a match mode"},
      {"war", "no_such_arena", "Normal", "no_such_arena"},
      {"war", "../../../etc/passwd", "Normal", "not an arena's name"},
      {"ffa", "paint_yard", "Brutal", "no difficulty 'Brutal'"},
  };
  for (const auto& c : cases) {
    Replay r = small_replay();
    r.header.mode = c.mode;
    r.header.arena = c.arena;
    r.header.difficulty = c.difficulty;
    const app::VerifyOutcome out = app::VerifyReplay(r);
    // 2, not 1: the session is refused, which is kept apart from a match that played and diverged.
    EXPECT_EQ(out.status, 2) << c.arena;
    EXPECT_NE(out.message.find(c.says), std::string::npos) << out.message;
  }
}

TEST_F(ReplayCheck, AReplayOfAnotherGameVersionIsRefusedNamingBoth) {
  Replay r = small_replay();
  r.header.game_version = "0.0.1-other";
  std::string error;
  // Writing accepts a foreign version; it is loading for play that compares it with the running
  // game.
  ASSERT_TRUE(WriteReplayFile(dir.file("old.pbreplay"), r, error)) << error;
  Replay read;
  EXPECT_FALSE(app::LoadReplayForPlay(dir.file("old.pbreplay"), read, error));
  EXPECT_NE(error.find("0.0.1-other"), std::string::npos) << error;
  EXPECT_NE(error.find(std::string(app::GameVersion())), std::string::npos) << error;
}

// As the window does: the game's own world, frames of uneven length, the look and fire the
// devices write, the pause and resume buttons clicked in between.
TEST_F(ReplayCheck, AMatchPlayedByHandIsRecordedAndPlaysAgainAsRecorded) {
  GameManager::Instance().InitializeGame();
  world.load_scene_now("gameScene");
  std::string written;
  {
    // The recorder lives in its own block because its destruction is what writes the file, and the
    // folder is read right after it.
    app::ReplayRecorder recorder(world, input);
    for (int frame = 0; frame < 450; ++frame) {
      // Steps run from about 0.0107 to 0.0227 seconds, always above zero, so a replay that assumed
      // a fixed step would drift from the record.
      const double dt = 1.0 / 60.0 + 0.006 * std::sin(frame * 0.7);
      // The inputs repeat over 200, 50, 90 and 40 frames, so their combinations keep changing.
      // Frame 120, for example, has move x at -0.5, look x at 2.5, look y at 0 and fire held.
      input.set_axis(pb::Axis::Move, {frame % 200 < 100 ? 1.0f : -0.5f, 1.0f});
      input.set_axis(pb::Axis::Look, {frame % 50 < 25 ? 2.5f : -1.25f, frame % 90 < 10 ? 0.5f : 0.0f});
      input.set_held(pb::Action::Fire, frame % 40 < 12);
      // The match is paused from frame 300 until the resume click at 360, and the settings panel
      // is opened and closed in between. Clicks are made before before_step(), so this one belongs
      // to frames[300].
      if (frame == 300) {
        auto* pause = world.find("gamePause");
        ASSERT_TRUE(pause && pause->get<pb::Button>() && pause->get<pb::Button>()->click());
      }
      if (frame == 360) {
        auto* resume = world.find("gameResume");
        ASSERT_TRUE(resume && resume->get<pb::Button>() && resume->get<pb::Button>()->click());
      }
      if (frame == 330) {  // the settings panel's buttons change settings, not the match: not recorded
        auto* open = world.find("OpenSettingsScreen");
        ASSERT_TRUE(open && open->get<pb::Button>() && open->get<pb::Button>()->click());
        auto* close = world.find("CloseSettingsScreen");
        ASSERT_TRUE(close && close->get<pb::Button>() && close->get<pb::Button>()->click());
      }
      // The order matters: the recorder is given the same dt as the world before the step, and is
      // called again once the step is done.
      recorder.before_step(dt);
      world.step(dt);
      recorder.after_step();
    }
  }  // the game stops: the match so far is written, unfinished
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(ReplaysFolder())) files.push_back(e.path());
  // One match gives one file, and files[0] is read only after this check.
  ASSERT_EQ(files.size(), 1u);
  Replay r;
  std::string error;
  ASSERT_TRUE(app::LoadReplayForPlay(files[0].string(), r, error)) << error;
  EXPECT_FALSE(r.header.finished);
  EXPECT_EQ(r.header.driver, "player");
  // Every step is in the record, the 60 paused ones included.
  EXPECT_EQ(r.frames.size(), 450u);
  EXPECT_EQ(r.frames[300].clicks, std::vector<std::string>{"gamePause"});
  EXPECT_TRUE(r.frames[330].clicks.empty());
  const app::VerifyOutcome check = app::VerifyReplay(r);
  // A match broken off still verifies with status 0; the message alone says it was unfinished.
  EXPECT_EQ(check.status, 0) << check.message;
  EXPECT_NE(check.message.find("unfinished"), std::string::npos) << check.message;
}

// A match played again beside the game reads the player's settings, but what it changes (as the
// settings panel or the kill cam toggle would) is refused: not saved, not seen by the game.
TEST_F(ReplayCheck, AReplayReadsThePlayersSettingsButItsChangesReachNeitherTheFileNorTheGame) {
  // Collects warnings only, so other log lines cannot upset the count checked below.
  struct Warnings : pb::LogSink {
    std::vector<std::string> lines;
    void write(pb::LogLevel level, std::string_view text) override {
      if (level == pb::LogLevel::Warning) lines.emplace_back(text);
    }
  } warnings;
  pb::SettingsStore player;  // the application's store, as the game sees it
  player.load(dir.path());
  // From here settings_store() on this thread reaches player, until a world with its own store is
  // made current.
  pb::set_settings_store_for_thread(&player);
  pb::settings_store().set_master_volume(0.25f);
  // Taken after the volume change, which is written at once, so the file already holds 0.25 and
  // any later write would show.
  const std::string file = test::read_file(dir.file("settings.json"));
  const pb::InputSettings before = player.current();
  {
    app::ReplayPlayer replay(small_replay());
    // Making the replay's world current switches what settings_store() gives. The volume read next
    // shows that it starts from the player's settings.
    replay.world().make_current();
    EXPECT_FLOAT_EQ(pb::settings_store().current().master_volume, 0.25f);
    pb::log::add_sink(&warnings);
    pb::settings_store().set_master_volume(0.75f);
    // Negating the present value makes this a real change whatever the default is.
    pb::settings_store().set_kill_cam(!before.kill_cam);
    pb::settings_store().load(dir.path());
    std::string why;
    EXPECT_FALSE(pb::settings_store().rebind(pb::BoundAction::Fire, "Space", why));
    // The sink is a local object and has to be taken off the log before it goes away.
    pb::log::remove_sink(&warnings);
    EXPECT_FLOAT_EQ(pb::settings_store().current().master_volume, 0.25f);
    EXPECT_EQ(warnings.lines.size(), 1u) << "one refusal logged, not one per change";
  }
  // Back to the game's world before its store is used again; the replay and its world ended with
  // the block.
  world.make_current();
  EXPECT_EQ(test::read_file(dir.file("settings.json")), file);
  EXPECT_FLOAT_EQ(player.current().master_volume, 0.25f);
  EXPECT_EQ(player.current().kill_cam, before.kill_cam);
  EXPECT_EQ(player.current().key_bindings, before.key_bindings);
  pb::settings_store().set_master_volume(0.5f);  // the game's own world still writes at once
  EXPECT_NE(test::read_file(dir.file("settings.json")).find("\"master_volume\": 0.5"), std::string::npos);
  // player is about to go out of scope, and the thread must not keep a pointer to it.
  pb::set_settings_store_for_thread(nullptr);
}

TEST_F(ReplayCheck, TheReplaysScreenListsTheMatchesAndItsWatchButtonAsksForOne) {
  Replay r = small_replay();
  r.header.finished = true;
  // 125.4 seconds is 2 minutes and 5 whole seconds, shown as 2:05.
  r.summary = "{\"result\":\"win\",\"elapsed_seconds\":125.4}\n";
  std::string error;
  ASSERT_TRUE(WriteReplayFile(pb::path_join(ReplaysFolder(), "2027-01-02_10-00-00-war-paint_yard.pbreplay"), r, error));
  r.header.date = "2027-01-03 09:30:00";
  r.header.mode = "ffa";
  // The summary still says "win", but an unfinished match must be listed as UNFINISHED, so this
  // flag outranks the result.
  r.header.finished = false;
  ASSERT_TRUE(WriteReplayFile(pb::path_join(KeptReplaysFolder(), "2027-01-03_09-30-00-ffa-paint_yard.pbreplay"), r, error));
  world.load_scene_now("Replays");
  // A missing object or text gives "(none)", so a wrong row fails with a readable difference
  // instead of a null pointer.
  const auto row = [&](const char* name) {
    const pb::Object* o = world.find(name);
    const pb::Text* t = o ? o->get<pb::Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  };
  // The newest match comes first although it lies in the kept folder, so the list merges both
  // folders by date.
  EXPECT_EQ(row("ReplayRow1"), "2027-01-03 09:30:00   FREE-FOR-ALL   paint_yard   UNFINISHED   2:05");
  EXPECT_EQ(row("ReplayRow2"), "2027-01-02 10:00:00   WAR   paint_yard   WON   2:05");
  // Buttons share the number of their row, so this one belongs to the war match.
  pb::Object* watch = world.find("watchReplay2");
  ASSERT_TRUE(watch && watch->get<pb::Button>()->click());
  ASSERT_TRUE(scenes::ReplayWatchRequest(world).has_value());
  EXPECT_NE(scenes::ReplayWatchRequest(world)->find("2027-01-02_10-00-00-war"), std::string::npos);
  // The kept one offers no KEEP; keeping the other moves it beside it.
  EXPECT_EQ(world.find("keepReplay1"), nullptr);
  pb::Object* keep = world.find("keepReplay2");
  ASSERT_TRUE(keep && keep->get<pb::Button>()->click());
  EXPECT_TRUE(std::filesystem::exists(pb::path_join(KeptReplaysFolder(), "2027-01-02_10-00-00-war-paint_yard.pbreplay")));
  // Still two: the file was moved and not copied, and the list covers both folders.
  EXPECT_EQ(ListReplays().size(), 2u);
}

TEST(ReplayFolder, TheNewestTwentyStayAndKeptOnesAreLeftAlone) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("kept"));
  // Days 01 to 23, three more than the limit, so exactly days 01, 02 and 03 have to go. The checks
  // on 03 and 04 stand on either side of that edge.
  for (int i = 0; i < 23; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2027-01-%02d_10-00-00-ffa-paint_yard.pbreplay", i + 1);
    std::ofstream(dir.file(name)) << "x";
  }
  // Older than every other replay here, so only its folder can save it.
  std::ofstream(dir.file("kept/2020-01-01_10-00-00-ffa-paint_yard.pbreplay")) << "x";
  std::ofstream(dir.file("notes.txt")) << "x";
  PruneReplays(dir.path(), kKeptReplays);
  int replays = 0;
  // The iterator does not enter subfolders, so the kept replay is not counted, and the extension
  // test leaves out notes.txt.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    replays += e.path().extension() == ".pbreplay" ? 1 : 0;
  EXPECT_EQ(replays, 20);
  EXPECT_FALSE(std::filesystem::exists(dir.file("2027-01-03_10-00-00-ffa-paint_yard.pbreplay")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("2027-01-04_10-00-00-ffa-paint_yard.pbreplay")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("kept/2020-01-01_10-00-00-ffa-paint_yard.pbreplay")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("notes.txt")));
}

}  // namespace
