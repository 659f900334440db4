/*
 * Places the player and the bots on spawn points and runs the countdown that opens a match. With
 * RunStartSequence set, awake moves the player first and then starts putwait, which freezes the
 * player, spawns bots in three batches and finally releases the player and starts the match. The
 * `available` flags tie these steps together: despite the name, true means a point is taken, and
 * both spawn methods set and test it.
 */
#include "match/AIManager.h"

#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/first_person/FirstPersonController.h"
#include "platform/ui/Widgets.h"
#include "match/GameHandler.h"
#include "match/RosterMember.h"

pb::WorldLocal<pb::Handle<AIManager>> AIManager::instance;

AIManager* AIManager::Instance() {
  pb::World* world = pb::World::current();
  if (!world) return nullptr;
  // The slot is normally filled by awake; the search covers a call made before that, and its
  // result is kept for later calls.
  pb::Handle<AIManager>& cached = instance.in(*world);
  if (!cached) cached = world->find_object_of_type<AIManager>();
  return cached.get();
}

void AIManager::awake() {
  instance.in(world()) = this;
  // The flags are indexed in step with spawnPoints, so they must match in size before spawnPlayer
  // runs. Added entries start as free.
  if (available.size() != spawnPoints.size()) available.resize(spawnPoints.size(), false);
  if (!RunStartSequence) return;
  spawnPlayer();
  start_routine(putwait());
}

pb::Object* AIManager::AssignTarget3(pb::Object*) {
  if (dummyEnemies.empty()) {
    pb::log::error("AIManager on '" + object().name() + "': dummyEnemies is empty, no roaming target");
    return nullptr;
  }
  const int i = random().range(0, static_cast<int>(dummyEnemies.size()));
  return dummyEnemies[static_cast<std::size_t>(i)].get();
}

void AIManager::spawnPlayer() {
  if (spawnPoints.empty()) {
    pb::log::error("AIManager on '" + object().name() + "': spawnPoints is empty; the player stays put");
    return;
  }
  const auto i = static_cast<std::size_t>(random().range(0, static_cast<int>(spawnPoints.size())));
  // There is one draw and no retry: a taken point, or an empty handle, leaves the player in place
  // and the point unmarked.
  if (available[i] || !heroplayer || !spawnPoints[i]) return;
  // The point's facing too: spawn points face into the arena.
  heroplayer->transform().set_position_and_rotation(spawnPoints[i]->transform().position(),
                                                    spawnPoints[i]->transform().rotation());
  available[i] = true;
}

// Unfreezing writes the class's fixed speeds, not the ones held before the freeze, so a custom
// speed does not survive the countdown.
void AIManager::set_player_frozen(bool frozen) {
  if (!heroplayer) return;
  if (auto* gun = heroplayer->get<RosterMember>()) gun->SetTriggerLocked(frozen);
  if (auto* moves = heroplayer->get_in_children<pb::FirstPersonController>(true)) {
    moves->walking_speed = frozen ? 0.0f : kWalkingSpeed;
    moves->running_speed = frozen ? 0.0f : kRunningSpeed;
  }
}

// Counted from the start, "3" shows at 1 second, "2" at 2, "1" at 3 and "GO!" at 4, and the player
// is released at 5. The player's target joins EnemiesList after the last batch of bots, and
// ListCreatedBool is set only once the list is filled.
pb::Routine AIManager::putwait() {
  set_player_frozen(true);
  co_await pb::seconds(1.0f);
  static constexpr const char* kSteps[] = {"3", "2", "1"};
  for (int step = 0; step < 3; ++step) {
    if (CountDown) {
      CountDown->set_text(kSteps[step]);
      CountDown->enabled = true;
    }
    for (int i = 0; i < kBotsPerStep[step]; ++i) SpawnEnemy();
    if (step == 2) EnemiesList.push_back(heroplayerTarget);
    co_await pb::seconds(1.0f);
  }
  if (CountDown) CountDown->set_text("GO!");
  co_await pb::seconds(1.0f);
  if (CountDown) CountDown->enabled = false;
  ListCreatedBool = true;
  set_player_frozen(false);
  if (GameHandler* handler = GameHandler::Instance()) handler->StartMatch = true;
}

void AIManager::SpawnEnemy() {
  // A literal "draw until free" would spin forever once every point is taken.
  std::size_t free_points = 0;
  std::size_t clear_points = 0;
  const auto clear_of_player = [this](std::size_t i) {
    return !heroplayer || glm::distance(spawnPoints[i]->transform().position(), heroplayer->transform().position()) >=
                              kSpawnClearance;
  };
  // Counting first ensures the draw below can end. If 3 points are free and 1 is clear of the
  // player, only that one is accepted; if none is clear, the distance rule is dropped and any of
  // the 3 will do.
  for (std::size_t i = 0; i < spawnPoints.size(); ++i)
    if (!available[i] && spawnPoints[i]) {
      ++free_points;
      clear_points += clear_of_player(i);
    }
  if (free_points == 0 || enemiesTemplates.empty()) {
    pb::log::error("AIManager on '" + object().name() + "': " +
                   (free_points == 0 ? "no free spawnPoints" : "enemiesTemplates is empty") +
                   "; a bot was not spawned");
    return;
  }
  std::size_t point = 0;
  // The empty-handle test must stay ahead of clear_of_player, which dereferences the point.
  do {
    point = static_cast<std::size_t>(random().range(0, static_cast<int>(spawnPoints.size())));
  } while (available[point] || !spawnPoints[point] || (clear_points > 0 && !clear_of_player(point)));

  const pb::Prefab* bot_template = enemiesTemplates[static_cast<std::size_t>(
      random().range(0, static_cast<int>(enemiesTemplates.size())))];
  if (!bot_template) {
    pb::log::error("AIManager on '" + object().name() + "': an entry of enemiesTemplates is empty");
    return;
  }
  const pb::Transform& at = spawnPoints[point]->transform();
  pb::Object* bot = world().instantiate(*bot_template, at.position(), at.rotation());

  std::string name;
  if (Enemynames.empty()) {
    pb::log::error("AIManager on '" + object().name() + "': Enemynames is empty; the bot has no name");
  } else {
    const auto n = static_cast<std::size_t>(random().range(0, static_cast<int>(Enemynames.size())));
    name = Enemynames[n];
    // A drawn name is removed, so each entry is given out once.
    Enemynames.erase(Enemynames.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (auto* member = bot->get<RosterMember>()) member->JoinedAs(name);
  EnemiesList.push_back(bot);
  // Marked only after the bot exists, so the early returns above leave the point free.
  available[point] = true;
  showJoiningMessage(name);
}

void AIManager::showJoiningMessage(const std::string& name) {
  if (pb::Text* label = pb::ui::clone_label(world(), Texttemplate, canvasPanel_transform.get(),
                                            name + " joined the Game"))
    world().destroy(&label->object(), kMessageSeconds);
}
