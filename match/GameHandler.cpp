/*
 * Runs a match from its clock to its end panel. Setting StartMatch makes update() start the timer
 * routine, which ends the match when time runs out or when a tick finds the state GameLose;
 * update() itself ends it once a single roster entry is left. These paths meet in EndMatch, where
 * Matchend lets only the first one through. It fixes the player's place, fills the panel, pays and
 * saves the coins and slows the world. Mode and match state live in GameManager's session record,
 * which outlasts the scene.
 */
#include "match/GameHandler.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameManager.h"
#include "match/MatchSounds.h"
#include "platform/core/World.h"
#include "platform/services/Advertising.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

pb::WorldLocal<pb::Handle<GameHandler>> GameHandler::instance;

namespace {

constexpr float kMessageSeconds = 2.0f;
// Nearly stopped but not zero: one second of scaled time takes about 1000 real seconds.
constexpr float kEndedTimeScale = 0.001f;

// Panels and labels may be unset or already destroyed; both helpers then do nothing.
void set_shown(const pb::Handle<pb::Object>& o, bool shown) {
  if (o) o->set_active(shown);
}
void set_text(const pb::Handle<pb::Text>& label, std::string text) {
  if (label) label->set_text(std::move(text));
}

}  // namespace

GameHandler* GameHandler::Instance() {
  pb::World* world = pb::World::current();
  if (!world) return nullptr;
  pb::Handle<GameHandler>& cached = instance.in(*world);
  // The handle reads as empty once its object is destroyed, so the first call after a scene change
  // searches again.
  if (!cached) cached = world->find_object_of_type<GameHandler>();
  return cached.get();
}

// 125 gives 2 and 5, and the single-digit seconds pick ":0", so the text is "02:05". The leading 0
// is fixed, which suits times under ten minutes.
std::string GameHandler::FormatTime(std::int32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "0%d%s%d", static_cast<int>(seconds / 60),
                seconds % 60 < 10 ? ":0" : ":", static_cast<int>(seconds % 60));
  return text;
}

void GameHandler::awake() {
  pb::advertising().HideBanner();
  match_sounds::PauseMusic();
  world().time().set_target_frame_rate(60);
  Matchend = false;
  world().time().set_time_scale(1.0f);
  GameManager& gm = GameManager::Instance();
  // The record may still hold GameLose from the previous match, which would end this one as lost
  // on its first tick.
  gm.CurrentGameState = GameManager::GameState::none;
  if (gm.currentmode == GameModes::none) gm.currentmode = GameModes::FFA;
  if (gm.currentmode == GameModes::FFA) MatchTimeSec = kFreeForAllSeconds;
  else if (gm.currentmode == GameModes::WAR) MatchTimeSec = kWarSeconds;
}

void GameHandler::update() {
  AIManager* roster = AIManager::Instance();
  const std::size_t in_play = roster ? roster->EnemiesList.size() : 0;
  set_text(AlivePlayertext, std::to_string(in_play));
  if (StartMatch) {
    if (Showtimer) Showtimer->enabled = true;
    start_routine(StartCountdown());
    // Cleared at once, so that one request starts one timer routine and not another each frame.
    StartMatch = false;
  }
  // A player who is down keeps a roster entry, so one entry means a win only when the state is not
  // GameLose. Without a roster the count is 0 and nothing is won. The call repeats each frame
  // while the condition holds.
  if (GameManager::Instance().CurrentGameState != GameManager::GameState::GameLose && in_play == 1)
    gamewin();
}

pb::Routine GameHandler::StartCountdown() {
  set_text(Showtimer, FormatTime(MatchTimeSec));
  co_await pb::seconds(1.0f);
  for (;;) {
    --MatchTimeSec;
    // The tick from 25 to 24 swaps the labels; later ticks just repeat the switch.
    if (MatchTimeSec <= kCountdownFrom) {
      if (Showtimer) Showtimer->enabled = false;
      if (CountDown) CountDown->enabled = true;
      set_text(CountDown, std::to_string(MatchTimeSec));
    }
    // Looked at once a tick, so a loss shows its end panel up to a second of scaled time after the
    // state changes. It comes before the time check, so a loss on the last tick counts as a loss.
    if (GameManager::Instance().CurrentGameState == GameManager::GameState::GameLose) {
      gamelose();
      co_return;
    }
    if (MatchTimeSec <= 0) break;
    set_text(Showtimer, FormatTime(MatchTimeSec));
    co_await pb::seconds(1.0f);
  }
  // In War, Won says only that the clock ran out; show_verdict decides by place whether the player
  // reads "YOU WIN".
  if (GameManager::Instance().currentmode == GameModes::WAR) gamewin();
  else gamelose();
}

void GameHandler::updatekills() {
  ++pkills;
  set_text(Playerkills, std::to_string(pkills));
}

void GameHandler::PlayerHitOut(const std::string& killer) {
  PlayerKiller = killer;
  BotsInPlayWhenOut = BotsStanding();
}

int GameHandler::BotsStanding() const {
  const AIManager* roster = AIManager::Instance();
  if (!roster) return 0;
  // The roster keeps the player's own entry while it is down: it is no bot.
  const pb::Object* player = roster->heroplayer.get();
  int standing = 0;
  // Skips entries whose object is gone, and both objects the roster holds for the player.
  for (const auto& entry : roster->EnemiesList)
    if (const pb::Object* o = entry.get(); o && o != player && o != roster->heroplayerTarget.get()) ++standing;
  return standing;
}

void GameHandler::showEnemyDyingMessage(const std::string& killer, const std::string& Killed) {
  std::string message = pb::ui::take_text(world());  // storage of an earlier message, if any
  message.append(killer).append(" Killed ").append(Killed);
  if (pb::Text* label = pb::ui::clone_label(world(), Texttemplate, canvasPanel_transform.get(),
                                            std::move(message)))
    world().destroy(&label->object(), kMessageSeconds);
}

void GameHandler::gamewin() { EndMatch(MatchResult::Won); }
void GameHandler::gamelose() { EndMatch(MatchResult::Lost); }

// The order matters. Result is set first because PlayerPlace reads it, and the place is worked out
// while Matchend is still false, so it comes from the live roster. After Matchend is set,
// show_verdict gets that stored place back.
void GameHandler::EndMatch(MatchResult result) {
  if (Matchend) return;
  Result = result;
  final_place_ = {0, 0};
  final_place_ = PlayerPlace();  // as the match stood when it ended
  pb::advertising().ShowInterstitial();
  Matchend = true;
  set_shown(GameMatchEndedMenu, true);
  set_text(killsCount, std::to_string(pkills));
  totalCoins = pkills * kCoinsPerKill;
  set_text(CoinsCount, std::to_string(totalCoins));
  // SaveData::Instance is used unchecked just below, so it must exist before a match can end;
  // GameManager::InitializeGame makes one.
  show_verdict();
  // Saturate rather than overflow: a save file may hold any 32-bit coin count.
  std::int32_t& coins = SaveData::Instance->UserCoins;
  // The test subtracts, so it cannot overflow itself: with 60 coins earned, a balance above
  // 2147483587 becomes 2147483647.
  coins = coins > std::numeric_limits<std::int32_t>::max() - totalCoins
              ? std::numeric_limits<std::int32_t>::max()
              : coins + totalCoins;
  SaveLoadManager::SaveGame();
  SaveLoadManager::LoadGame();
  world().time().set_time_scale(kEndedTimeScale);
  stopCamMovement();
}

std::pair<int, int> GameHandler::PlayerPlace() const {
  // A count of 0 marks a place not yet worked out.
  if (Matchend && final_place_.second > 0) return final_place_;
  const AIManager* roster = AIManager::Instance();
  const pb::Object* player = roster ? roster->heroplayer.get() : nullptr;
  const CombatRecord* mine = player ? player->get<CombatRecord>() : nullptr;
  if (!mine) return {1, 1};
  // Every combatant carries a record; those out of play (free-for-all dead) are counted too.
  int count = 0;
  for (const pb::Object* o : world().objects())
    if (o && o->get<CombatRecord>()) ++count;
  count = std::max(count, 1);
  if (GameManager::Instance().currentmode != GameModes::WAR) {
    // Free-for-all places follow the order of elimination: the last one standing is 1, the
    // first hit out is last. Hit out, the player takes the place after everyone still standing;
    // at time-up nobody has won, and those standing share the places from 2 by kills.
    // The place of a player hit out is fixed at that moment: bots that fall during its death
    // view fell after it.
    if (Result == MatchResult::Won) return {1, count};
    const bool hit_out = GameManager::Instance().CurrentGameState == GameManager::GameState::GameLose;
    // With three bots standing when the player was hit out, the place is 4. The live count serves
    // only when no hit was reported.
    if (hit_out) return {(BotsInPlayWhenOut >= 0 ? BotsInPlayWhenOut : BotsStanding()) + 1, count};
    int ahead = 0;
    for (const auto& entry : roster->EnemiesList) {
      const pb::Object* o = entry.get();
      if (!o || o == player || o == roster->heroplayerTarget.get()) continue;
      if (const CombatRecord* r = o->get<CombatRecord>(); r && r->Kills > mine->Kills) ++ahead;
    }
    // A player with 3 kills beside standing bots with 5, 3 and 1 has one ahead and takes place 3;
    // the tie does not push it down.
    return {2 + ahead, count};
  }
  int place = 1;
  for (const pb::Object* o : world().objects()) {
    const CombatRecord* r = o ? o->get<CombatRecord>() : nullptr;
    if (r && r != mine && r->Kills > mine->Kills) ++place;
  }
  return {place, count};
}

void GameHandler::show_verdict() {
  const AIManager* roster = AIManager::Instance();
  const pb::Object* player = roster ? roster->heroplayer.get() : nullptr;
  const CombatRecord* mine = player ? player->get<CombatRecord>() : nullptr;
  const bool hit_out = GameManager::Instance().CurrentGameState == GameManager::GameState::GameLose;
  const auto [place, of] = PlayerPlace();
  // War is played to the clock: the verdict is the player's place by kills.
  const bool won = GameManager::Instance().currentmode == GameModes::WAR ? place == 1 : Result == MatchResult::Won;
  set_text(PlaceText, "PLACE " + std::to_string(place) + " OF " + std::to_string(of));
  set_text(ResultText, won ? "YOU WIN" : "YOU LOSE");
  // Being hit out is tested first, so it is named as the cause even if the clock has also reached
  // 0.
  if (hit_out)
    set_text(CauseText, PlayerKiller.empty() ? std::string("Hit out") : "Hit out by " + PlayerKiller);
  else
    set_text(CauseText, MatchTimeSec <= 0 ? "Time is up" : "Last one standing");
  if (mine) {
    char line[160];
    // Adding 0.5 before the cast rounds to the nearest percent: 2 hits from 3 shots show 67, not
    // 66.
    std::snprintf(line, sizeof line, "SHOTS %d   HITS %d   ACCURACY %d%%\nDEATHS %d   BEST STREAK %d",
                  mine->Shots, mine->Hits, static_cast<int>(mine->Accuracy() * 100.0f + 0.5f),
                  mine->Deaths, mine->LongestStreak);
    set_text(StatsText, line);
  }
}

void GameHandler::gamePause() {
  match_sounds::ButtonPressed();
  pb::advertising().ShowInterstitial();
  set_shown(PauseMenu, true);
  // The timer routine waits in scaled time, so a scale of 0 holds the match clock too.
  world().time().set_time_scale(0.0f);
  stopCamMovement();
}

void GameHandler::gameResume() {
  match_sounds::ButtonPressed();
  world().time().set_time_scale(1.0f);
  set_shown(PauseMenu, false);
  ResetCamMovement();
}

// Leaves currentmode alone, so the new match is played in the same mode.
void GameHandler::gameReplay() {
  match_sounds::ButtonPressed();
  ResetCamMovement();
  world().time().set_time_scale(1.0f);
  GameManager::Instance().CurrentGameState = GameManager::GameState::none;
  world().load_scene(SceneName(Scenes::gameScene));
}

void GameHandler::gotoHome() {
  match_sounds::ButtonPressed();
  ResetCamMovement();
  // A pause leaves the scale at 0 and a finished match at 0.001, so it is put back before the menu
  // loads.
  world().time().set_time_scale(1.0f);
  world().load_scene(SceneName(Scenes::MainMenu));
}

// Switches off the whole Player object, not just its camera.
void GameHandler::stopCamMovement() { set_shown(Player, false); }
void GameHandler::ResetCamMovement() { set_shown(Player, true); }
void GameHandler::LevelFailedSound() { match_sounds::LevelFailed(); }
