// The match controller driven through the frame loop: timer, end of match, coins, pause, panels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameHandler.h"
#include "match/MatchFixture.h"
#include "platform/ui/Widgets.h"

namespace {

// The fixture starts without a match: build() must come first, as `roster` and `gh` are null until
// then. start_timer() then sets the clock going, which tests that call the end of the match
// directly can leave out.
class GameHandlerTest : public test::MatchFixture {
 protected:
  // Builds a match controller with its labels and panels and a roster holding `in_play` entries.
  void build(GameModes mode, int in_play) {
    // Set before the controller exists, because its match time follows from the mode: after
    // build() it stands at 150 seconds for FFA.
    GameManager::Instance().currentmode = mode;
    pb::World::BuildScope scope(world);
    pb::Object* canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    auto label = [&](const char* name) {
      return pb::ui::make_widget(world, name, &canvas->transform())->add<pb::Text>();
    };
    roster = world.create_object("AIManager")->add<AIManager>();
    // Keeps the roster from running its own countdown and adding bots, so the entries are exactly
    // those the test puts in.
    roster->RunStartSequence = false;
    // Bare objects are enough, since the controller goes by the number of entries.
    for (int i = 0; i < in_play; ++i) roster->EnemiesList.push_back(world.create_object("bot"));
    gh = world.create_object("GameHandler")->add<GameHandler>();
    gh->Showtimer = label("timer");
    // Both time labels start switched off, so finding one enabled later proves that the controller
    // did it.
    gh->Showtimer->enabled = false;
    gh->CountDown = label("countdown");
    gh->CountDown->enabled = false;
    gh->AlivePlayertext = label("alive");
    gh->Playerkills = label("kills");
    gh->killsCount = label("end-kills");
    gh->CoinsCount = label("end-coins");
    gh->PauseMenu = pb::ui::make_widget(world, "pause", &canvas->transform());
    gh->PauseMenu->set_active(false);
    gh->GameMatchEndedMenu = pb::ui::make_widget(world, "end", &canvas->transform());
    gh->GameMatchEndedMenu->set_active(false);
    gh->canvasPanel_transform = &canvas->transform();
    gh->Texttemplate = &message_template;
    gh->Player = world.create_object("player-view");
  }
  // Sets the flag that otherwise goes up when the start sequence is over, then runs a frame in
  // which the controller sees it and shows the first time.
  void start_timer() {
    gh->StartMatch = true;
    world.frames(1);
  }
  // Reads the number from the file and not from SaveData::Instance, so it shows that a save took
  // place and not just a change in memory.
  int saved_coins() const {
    return nlohmann::json::parse(test::read_file(save_path()))["UserCoins"].get<int>();
  }

  // Stands in for the message prefab. The copies appear in the world as "message(Clone)", the name
  // the message test searches for.
  pb::Prefab message_template{"message", [](pb::Object& root) {
                                root.add<pb::UiRect>();
                                root.add<pb::Text>();
                              }};
  AIManager* roster = nullptr;
  GameHandler* gh = nullptr;
};

TEST(GameHandlerFormat, TimerText) {
  // 65 seconds are 1 minute and 5 seconds, so "01:05". The zero goes in front of the minutes
  // whatever their length, so 600 gives "010:00".
  for (const auto& [seconds, text] : std::vector<std::pair<int, std::string>>{
           {150, "02:30"}, {240, "04:00"}, {65, "01:05"}, {9, "00:09"}, {600, "010:00"}})
    EXPECT_EQ(GameHandler::FormatTime(seconds), text) << seconds;
}

TEST_F(GameHandlerTest, FreeForAllCountsDownAndIsLostAtZeroWithBotsInPlay) {
  build(GameModes::FFA, 3);
  EXPECT_EQ(gh->MatchTimeSec, 150);
  start_timer();
  EXPECT_TRUE(gh->Showtimer->enabled);
  EXPECT_EQ(gh->Showtimer->text, "02:30");
  EXPECT_EQ(gh->AlivePlayertext->text, "3");
  world.run_for(1.0);
  EXPECT_EQ(gh->Showtimer->text, "02:29");

  world.run_for(125.0);  // 126 s after the start: 24 left
  EXPECT_EQ(gh->MatchTimeSec, 24);
  // Late in the match the second label takes over: the clock goes off and the seconds left are
  // shown as a plain number, without minutes.
  EXPECT_FALSE(gh->Showtimer->enabled);
  EXPECT_TRUE(gh->CountDown->enabled);
  EXPECT_EQ(gh->CountDown->text, "24");
  EXPECT_FALSE(gh->Matchend);

  // Uses up the remaining 24 seconds. The three entries are still there, so in this mode the match
  // ends without a win.
  world.run_for(24.0);
  EXPECT_EQ(gh->CountDown->text, "0");
  EXPECT_TRUE(gh->Matchend);
  EXPECT_TRUE(gh->GameMatchEndedMenu->active_self());
  // Slowed almost to a stop but not to 0, so game time still creeps on and the controller goes on
  // getting ticks after the end.
  EXPECT_FLOAT_EQ(world.time().time_scale(), 0.001f);
  EXPECT_EQ(ads.count("ShowInterstitial"), 1);
  EXPECT_EQ(ads.count("HideBanner"), 1);
}

TEST_F(GameHandlerTest, WarIsWonWhenTimeRunsOutHoweverOftenThePlayerDied) {
  build(GameModes::WAR, 7);
  start_timer();
  EXPECT_EQ(gh->Showtimer->text, "04:00");
  // Half a second before the end of the 240 seconds; the next step brings the total to 240.1 and
  // past it.
  world.run_for(239.5);
  EXPECT_FALSE(gh->Matchend);
  world.run_for(0.6);
  EXPECT_TRUE(gh->Matchend);
  // Running out of time in this mode must not leave a loss in the session record.
  EXPECT_EQ(GameManager::Instance().CurrentGameState, GameManager::GameState::none);
}

TEST_F(GameHandlerTest, TheEndPanelGivesTheVerdictTheCauseThePlaceAndThePlayersFigures) {
  // The way the match ends decides which calls are made below and which cause the panel has to
  // show.
  enum class End { LastStanding, TimeUp, HitOut };
  struct Case {
    GameModes mode;
    End end;
    int player_kills;
    const char* verdict;
    const char* cause;
    const char* place;
    int place_number;
  };
  // Three bots with 2, 5 and 5 kills beside the player, all standing at the end. Free-for-all
  // places go by elimination: hit out with three standing is 4th whatever the kills; at time-up
  // nobody is 1st and the standing share the places from 2 by kills.
  const Case cases[] = {
      {GameModes::FFA, End::LastStanding, 1, "YOU WIN", "Last one standing", "PLACE 1 OF 4", 1},
      {GameModes::FFA, End::TimeUp, 9, "YOU LOSE", "Time is up", "PLACE 2 OF 4", 2},
      {GameModes::FFA, End::TimeUp, 5, "YOU LOSE", "Time is up", "PLACE 2 OF 4", 2},
      {GameModes::FFA, End::TimeUp, 3, "YOU LOSE", "Time is up", "PLACE 4 OF 4", 4},
      {GameModes::FFA, End::HitOut, 9, "YOU LOSE", "Hit out by Rex", "PLACE 4 OF 4", 4},
      {GameModes::WAR, End::TimeUp, 6, "YOU WIN", "Time is up", "PLACE 1 OF 4", 1},
      {GameModes::WAR, End::TimeUp, 5, "YOU WIN", "Time is up", "PLACE 1 OF 4", 1},  // a shared first
      {GameModes::WAR, End::TimeUp, 3, "YOU LOSE", "Time is up", "PLACE 3 OF 4", 3}};
  // At time-up in free-for-all the place is 2 plus the bots with more kills: 9 or 5 kills give 2,
  // while 3 kills, behind two bots with 5, give 4. In WAR the count starts at 1, so 5 kills share
  // first place and 3 kills give 3. Equal kills do not push the player down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict + std::string(" ") + c.cause + " " + c.place);
    // The session record outlives the scene. Without this, the GameLose of the hit-out case would
    // carry over into the next round.
    GameManager::Instance().CurrentGameState = GameManager::GameState::none;
    world.register_scene("bare", [](pb::World&) {});
    // An empty scene clears away the canvas, roster and controller of the round before, so build()
    // starts from nothing.
    world.load_scene_now("bare");
    build(c.mode, 3);
    // These four labels are not part of build(), so the other tests also show that a match can end
    // without them.
    gh->ResultText = pb::ui::make_widget(world, "verdict", nullptr)->add<pb::Text>();
    gh->PlaceText = pb::ui::make_widget(world, "place", nullptr)->add<pb::Text>();
    gh->CauseText = pb::ui::make_widget(world, "cause", nullptr)->add<pb::Text>();
    gh->StatsText = pb::ui::make_widget(world, "stats", nullptr)->add<pb::Text>();
    pb::Object* player = world.create_object("player");
    // The controller reaches the player's figures through the roster, so the record has to sit on
    // this object.
    roster->heroplayer = player;
    CombatRecord* mine = player->add<CombatRecord>();
    // 10 hits out of 40 shots make the 25% expected in the stats text.
    mine->Shots = 40;
    mine->Hits = 10;
    mine->Deaths = 2;
    for (int k = 0; k < c.player_kills; ++k) mine->AddKill();
    int bot = 0;
    for (int kills : {2, 5, 5}) roster->EnemiesList[static_cast<std::size_t>(bot++)]->add<CombatRecord>()->Kills = kills;
    // The end is called directly, without running the clock, so the time left is what marks this
    // end as time-up.
    if (c.end == End::TimeUp) gh->MatchTimeSec = 0;
    if (c.end == End::HitOut) {
      // Comes before the end of the match, because the panel takes the name in "Hit out by Rex"
      // from this call.
      gh->PlayerHitOut("Rex");
      GameManager::Instance().CurrentGameState = GameManager::GameState::GameLose;
    }
    // WAR ends through gamewin() even where "YOU LOSE" is expected. There the verdict follows the
    // place: 3 kills give place 3 and so a loss, although time ran out in the usual way.
    if (c.end == End::LastStanding || c.mode == GameModes::WAR) gh->gamewin();
    else gh->gamelose();
    EXPECT_EQ(gh->PlayerPlace().first, c.place_number);
    EXPECT_EQ(gh->ResultText->text, c.verdict);
    EXPECT_EQ(gh->CauseText->text, c.cause);
    EXPECT_EQ(gh->PlaceText->text, c.place);
    EXPECT_NE(gh->StatsText->text.find("ACCURACY 25%"), std::string::npos) << gh->StatsText->text;
  }
}

TEST_F(GameHandlerTest, NoModeRunsAsFreeForAll) {
  build(GameModes::none, 3);
  // The replacement is written back to the session record, so other readers of the mode see FFA
  // too.
  EXPECT_EQ(GameManager::Instance().currentmode, GameModes::FFA);
  EXPECT_EQ(gh->MatchTimeSec, 150);
}

TEST_F(GameHandlerTest, LastBotDownWinsOnceWithOneInterstitialOneAwardAndOneSave) {
  build(GameModes::FFA, 3);
  start_timer();
  // Seven kills at 15 coins each make the 105 expected below.
  for (int i = 0; i < 7; ++i) gh->updatekills();
  EXPECT_EQ(gh->Playerkills->text, "7");
  // The player holds an entry as well, so one entry left means that the bots are gone. The next
  // frame has to notice it without any further call.
  roster->EnemiesList.resize(1);
  world.frames(1);
  EXPECT_TRUE(gh->Matchend);
  EXPECT_EQ(gh->killsCount->text, "7");
  EXPECT_EQ(gh->CoinsCount->text, "105");
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);
  EXPECT_EQ(saved_coins(), 105);

  // Other triggers after the end change nothing.
  gh->gamelose();
  GameManager::Instance().CurrentGameState = GameManager::GameState::GameLose;
  // At a scale of 0.001 these 3000 seconds are about 3 seconds of game time, enough for a repeated
  // end to show up as a second interstitial or a second award.
  world.run_for(3000.0);  // a few ticks at time scale 0.001
  EXPECT_EQ(ads.count("ShowInterstitial"), 1);
  EXPECT_EQ(SaveData::Instance->UserCoins, 105);
  EXPECT_EQ(saved_coins(), 105);
}

TEST_F(GameHandlerTest, NoKillsStillSavesZeroCoins) {
  build(GameModes::FFA, 3);
  // Ends the match before the timer was started, with no kills counted. The file must still be
  // written, or saved_coins() would have nothing to read.
  gh->gamelose();
  EXPECT_EQ(gh->CoinsCount->text, "0");
  EXPECT_EQ(saved_coins(), 0);
  EXPECT_TRUE(log.contains("Saving Contents"));
}

TEST_F(GameHandlerTest, PauseFreezesTheTimerAndResumeContinuesFromTheSameSecond) {
  build(GameModes::FFA, 3);
  start_timer();
  world.run_for(2.0);
  EXPECT_EQ(gh->Showtimer->text, "02:28");
  gh->gamePause();
  EXPECT_TRUE(gh->PauseMenu->active_self());
  EXPECT_FALSE(gh->Player->active_self());
  // Half a minute passes without a tick, and the clock then goes on from 02:28 to 02:27, so the
  // pause costs no match time.
  world.run_for(30.0);
  EXPECT_EQ(gh->Showtimer->text, "02:28");
  gh->gameResume();
  EXPECT_FALSE(gh->PauseMenu->active_self());
  EXPECT_TRUE(gh->Player->active_self());
  world.run_for(1.0);
  EXPECT_EQ(gh->Showtimer->text, "02:27");
  gh->gamePause();
  EXPECT_EQ(ads.count("ShowInterstitial"), 2) << "each pause asks for an interstitial";
}

TEST_F(GameHandlerTest, ReplayResetsTheLossAndReloadsHomeLeavesIt) {
  int built = 0;
  // Counts how often the scene is built, which tells a reload from a replay that merely resets the
  // session.
  world.register_scene("gameScene", [&](pb::World&) { ++built; });
  build(GameModes::FFA, 3);
  GameManager::Instance().CurrentGameState = GameManager::GameState::GameLose;
  // Tried first because gameReplay() clears the loss that this check needs to find still in place.
  gh->gotoHome();
  EXPECT_EQ(GameManager::Instance().CurrentGameState, GameManager::GameState::GameLose);
  gh->gameReplay();
  EXPECT_EQ(GameManager::Instance().CurrentGameState, GameManager::GameState::none);
  EXPECT_FLOAT_EQ(world.time().time_scale(), 1.0f);
  // The load takes effect in the next frame; this one is enough for the replay's scene to be built
  // once and made current.
  world.frames(1);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(world.scene_name(), "gameScene");
}

TEST_F(GameHandlerTest, KillMessagesShowForTwoSeconds) {
  build(GameModes::FFA, 3);
  gh->showEnemyDyingMessage("YOU", "Rex");
  pb::Object* message = world.find("message(Clone)");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->get<pb::Text>()->text, "YOU Killed Rex");
  // The handle turns empty once the object is destroyed, while the raw pointer would dangle, so
  // the last check goes through the handle.
  pb::Handle<pb::Object> handle(message);
  // 1.9 and then 0.2 more seconds lie on either side of the two-second life.
  world.run_for(1.9);
  EXPECT_TRUE(handle);
  world.run_for(0.2);
  EXPECT_FALSE(handle);
}

TEST_F(GameHandlerTest, AnInterfaceDestroyedUnderTheControllerReadsAsEmpty) {
  build(GameModes::FFA, 2);
  start_timer();
  // Takes the labels and panels with it, since build() made them children of the canvas.
  world.destroy(world.find("Canvas"));
  world.destroy(gh->Player.get());
  // Gives the world a frame to carry out the destruction before the fields are read.
  world.frames(1);
  EXPECT_FALSE(gh->Showtimer);
  EXPECT_FALSE(gh->PauseMenu);
  EXPECT_FALSE(gh->canvasPanel_transform);
  EXPECT_FALSE(gh->Player);
  // Every operation that reaches into the interface or the player goes on without it.
  gh->updatekills();
  gh->showEnemyDyingMessage("YOU", "Rex");
  gh->gamePause();
  // Has to follow gamePause() even without a panel, because the time must run again for the steps
  // below.
  gh->gameResume();
  roster->EnemiesList.pop_back();  // the last bot is out: the player wins
  world.run_for(2.0);
  EXPECT_TRUE(gh->Matchend);
  EXPECT_EQ(saved_coins(), 15);
}

}  // namespace
