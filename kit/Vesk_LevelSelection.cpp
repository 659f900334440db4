/*
 * Builds the level buttons at start and keeps their state in step with the chosen level. The
 * settings are read first, because wiring the buttons and deciding which are open both depend on
 * them. A click goes through SelectLevel, which records the level and then has SwitchLevelState
 * walk the whole button list again. Leaving is guarded by StartLoadNextScene, shared by the play
 * and back buttons, so one departure runs at a time.
 */
#include "kit/Vesk_LevelSelection.h"

#include <algorithm>
#include <charconv>

#include "kit/KitScreen.h"
#include "kit/Vesk_Settings.h"
#include "progress/SaveData.h"

namespace {

constexpr const char* kClass = "Vesk_LevelSelection";

// Depth first, a parent before its children, so buttons come out in hierarchy order. An inactive
// object ends the descent there: buttons beneath it get no number.
void collect_buttons(pb::Object& o, std::vector<pb::Button*>& out) {
  if (!o.active_in_hierarchy()) return;
  if (auto* b = o.get<pb::Button>()) out.push_back(b);
  for (pb::Transform* c = o.transform().first_child(); c; c = c->next_sibling()) collect_buttons(c->object(), out);
}

// Reads the leading digits of the name: "12" gives 12. A name that does not start with a number
// leaves n at 0.
int name_number(const pb::Button& b) {
  const std::string& name = b.object().name();
  int n = 0;
  std::from_chars(name.data(), name.data() + name.size(), n);
  return n;
}

pb::Text* first_label(pb::Object& o) { return o.get_in_children<pb::Text>(true); }

}  // namespace

void Vesk_LevelSelection::awake() { GameManager::Instance().InitializeGame(); }

void Vesk_LevelSelection::start() {
  InitializeScene();
  InitializeLevels();
  kit::PlayMusic(SoundType::MenuMusic);
}

// The field name alone is the key, so a later problem with the same field is dropped even if its
// text differs. Selecting several levels without a description thus logs only the first.
void Vesk_LevelSelection::report_once(const char* field, const std::string& problem) {
  if (std::find(reported_.begin(), reported_.end(), field) != reported_.end()) return;
  reported_.emplace_back(field);
  kit::ReportField(*this, kClass, field, problem);
}

void Vesk_LevelSelection::InitializeScene() {
  PlayableLevels = Vesk_Settings::GetPlayAbleLevels();
  LockLevels = Vesk_Settings::GetLevelLockStatus();
  FadeDuration = Vesk_Settings::GetFadeDuration();
  if (pb::Object* h = HighlightState.get())
    h->set_active(false);
  else
    report_once("HighlightState", "is not set; no highlight is shown");
  if (pb::Object* info = InfoPanel.get()) info->set_active(EnableLevelInfo);
}

void Vesk_LevelSelection::InitializeLevels() {
  LevelButtons.clear();
  std::vector<pb::Button*> found;
  if (pb::Object* panel = LevelsPanel.get())
    collect_buttons(*panel, found);
  else
    report_once("LevelsPanel", "is not set; there are no level buttons");
  for (std::size_t k = 0; k < found.size(); ++k) found[k]->object().set_name(std::to_string(k + 1));
  std::stable_sort(found.begin(), found.end(),
                   [](const pb::Button* a, const pb::Button* b) { return name_number(*a) < name_number(*b); });
  for (pb::Button* b : found) LevelButtons.emplace_back(b);

  // The click handlers hold a handle instead of `this`, so a click after this component is gone
  // does nothing.
  pb::Handle<Vesk_LevelSelection> self(this);
  for (std::size_t i = 0; i < found.size(); ++i) {
    pb::Button* b = found[i];
    const int level = static_cast<int>(i) + 1;
    if (pb::Text* label = first_label(b->object())) {
      if (EnableDynamicLabels) label->text = std::to_string(level);
      // With dynamic labels off the label is hidden, not left showing its own text.
      label->enabled = EnableDynamicLabels;
    }
    b->add_on_click([self, level] {
      if (Vesk_LevelSelection* s = self.get()) s->SelectLevel(level);
    });
    if (GameManager::IsSFXControllerAvailable())
      b->add_on_click([] { kit::PlaySound(SoundType::ButtonPressed); });
    SelectLevel(level);
  }
  const int unlocked = SaveData::Instance ? SaveData::Instance->LevelUnlocked : 1;
  // With locking on, play starts at the furthest open level: 10 playable and 3 unlocked give 3.
  // Without a save record, unlocked counts as 1.
  const int starting = LockLevels ? std::min(PlayableLevels, unlocked) : 1;
  SelectLevel(starting);
}

void Vesk_LevelSelection::SelectLevel(int Level) {
  GameManager::Instance().CurrentLevel = Level;
  if (pb::Text* info = InfoText.get()) {
    // The lower bound matters as well: level 0 would otherwise index entry -1.
    const bool described = Level >= 1 && static_cast<std::size_t>(Level) <= LevelInfo.size();
    if (!described)
      report_once("LevelInfo", "has " + std::to_string(LevelInfo.size()) + " entries, too few for level " +
                                   std::to_string(Level) + "; showing no description");
    info->text = described ? LevelInfo[static_cast<std::size_t>(Level - 1)] : std::string();
  }
  SwitchLevelState(Level);
}

void Vesk_LevelSelection::SwitchLevelState(int Level) {
  const int unlocked = SaveData::Instance ? SaveData::Instance->LevelUnlocked : 1;
  const int selected = Level - 1;
  for (std::size_t idx = 0; idx < LevelButtons.size(); ++idx) {
    pb::Button* b = LevelButtons[idx].get();
    if (!b) continue;
    const int i = static_cast<int>(idx);
    // i counts from 0 and unlocked from 1, so 3 unlocked levels open indexes 0 to 2.
    const bool open = LockLevels ? (i < unlocked && i < PlayableLevels) : i < PlayableLevels;
    if (!open) {
      b->interactable = false;
      if (pb::Text* label = first_label(b->object())) label->enabled = false;
      continue;
    }
    // Closed buttons were dealt with above, so the highlight only ever moves to an open one; if
    // the selected level is closed, it stays where it was.
    if (i != selected) {
      b->interactable = true;
      continue;
    }
    pb::Object* h = HighlightState.get();
    pb::UiRect* hr = h ? h->get<pb::UiRect>() : nullptr;
    if (!hr) continue;
    h->set_active(true);
    h->transform().set_parent(&b->transform(), false);
    auto* br = b->object().get<pb::UiRect>();
    // Offsets from the anchors (0, 0) at both corners, then the size the anchors' span leaves
    // to reach the button's: a highlight pinned to a point takes the button's size as its size
    // delta, one stretched over the button needs none. Either way it covers the button exactly.
    hr->anchored_position = glm::vec2(0.0f);
    hr->size_delta = glm::vec2(0.0f);
    if (br) {
      const glm::vec2 size = br->rect().size();
      // For a button 200 wide, anchors at 0.25 and 0.75 already span 100, so the delta is 200 * (1
      // - 0.5) = 100.
      hr->size_delta = size * (glm::vec2(1.0f) - (hr->anchor_max - hr->anchor_min));
      if (!LockLevels) {
        HighlighterWidth = size.x;
        HighlighterHeight = size.y;
      }
    }
  }
}

void Vesk_LevelSelection::NextButton() {
  if (StartLoadNextScene) return;
  // Set before the move is requested so that a second press is ignored; cleared again if the move
  // is refused, which leaves the buttons usable.
  StartLoadNextScene = true;
  GameManager& gm = GameManager::Instance();
  gm.SessionStartScene = CurrentScene;
  ButtonPressed();
  if (!kit::MoveOnTo(*this, kClass, "NextScene", NextScene, EnableLoadingScreen, FadeDuration))
    StartLoadNextScene = false;
}

void Vesk_LevelSelection::BackButton() {
  if (StartLoadNextScene) return;
  ButtonPressed();
  StartLoadNextScene = true;
  LoadPreviousScene();
}

// Does not test the flag itself; BackButton has checked and set it before calling.
void Vesk_LevelSelection::LoadPreviousScene() {
  if (!kit::FadeOverTo(*this, kClass, "PreviousScene", PreviousScene, FadeDuration)) StartLoadNextScene = false;
}

void Vesk_LevelSelection::ButtonPressed() { kit::PlaySound(SoundType::ButtonPressed); }
