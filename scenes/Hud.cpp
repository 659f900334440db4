#include "scenes/Hud.h"

#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SettingsStore.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"
#include "scenes/ReplaysScreen.h"
#include "scenes/SettingsPanel.h"
#include "scenes/UiStyle.h"

namespace scenes {
namespace {

using pb::Colour;

constexpr Colour kPanel{0.05f, 0.07f, 0.1f, 0.82f};
constexpr Colour kBarBack{0.0f, 0.0f, 0.0f, 0.45f};

// Sets both anchors to the same point, so the widget is pinned there rather than stretched between
// two. The object must already have a UiRect, since the result of get is used unchecked.
pb::UiRect& place(pb::Object* o, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 offset, glm::vec2 size) {
  auto* r = o->get<pb::UiRect>();
  r->anchor_min = r->anchor_max = anchor;
  r->pivot = pivot;
  r->anchored_position = offset;
  r->size_delta = size;
  return *r;
}

// The HUD's widgets in the screens' shared look.
pb::Text* label(pb::World& w, const char* name, pb::Transform* parent, glm::vec2 anchor,
                glm::vec2 pivot, glm::vec2 offset, glm::vec2 size, float font, std::string text,
                pb::TextAlign align = pb::TextAlign::Center) {
  return ui::Label(w, name, parent, {anchor, pivot, offset, size}, font, std::move(text), ui::kText, align);
}

pb::Image* image(pb::World& w, const char* name, pb::Transform* parent, glm::vec2 anchor,
                 glm::vec2 pivot, glm::vec2 offset, glm::vec2 size, Colour colour) {
  return ui::Box(w, name, parent, {anchor, pivot, offset, size}, colour);
}

// An image placed by its centre from the parent's bottom left corner (the touch controls').
pb::Image* image_at_origin(pb::World& w, const char* name, pb::Transform* parent, Colour colour) {
  return image(w, name, parent, {0.0f, 0.0f}, {0.5f, 0.5f}, {0, 0}, {10.0f, 10.0f}, colour);
}

pb::Button* button(pb::World& w, const char* name, pb::Transform* parent, glm::vec2 offset,
                   const char* caption, ui::ButtonStyle style = ui::ButtonStyle::Primary) {
  return ui::ActionButton(w, name, parent, ui::At(offset, {260.0f, 56.0f}), caption, style, 28.0f);
}

// A panel over the match: a dim cover that takes the pointer, and a card with the title.
pb::Object* panel(pb::World& w, const char* name, pb::Transform* parent, const char* title) {
  // The zero size is only a filler: stretch_to_parent below makes the cover fill its parent.
  pb::Image* dim = image(w, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0.35f});
  dim->object().get<pb::UiRect>()->stretch_to_parent();
  // The name "Box" is relied on elsewhere: BuildHud looks the card up by it to add each panel's
  // contents, and uses the result unchecked.
  pb::Object* box = ui::Card(w, "Box", &dim->transform(), ui::At({0.0f, 0.0f}, {420.0f, 420.0f}), kPanel);
  label(w, "Title", &box->transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {400.0f, 60.0f},
        44.0f, std::string("<b>") + title + "</b>");
  // The cover is what callers get, and the card is its child, so one set_active call shows or
  // hides both.
  dim->object().set_active(false);
  return &dim->object();
}

// The controls as the player has them: the key bindings of the settings, and the gamepad's
// controls while one is plugged in. Written again when either changes.
class ControlsText : public pb::Behaviour {
 public:
  pb::Text* keys = nullptr;     // in this object's tree
  pb::Text* gamepad = nullptr;  // in this object's tree
  glm::vec2 size{0.0f};         // of the card without the gamepad's lines
  bool side_by_side = false;    // the gamepad's lines beside the keys (card twice as wide), else below
  static constexpr float kPadHeight = 100.0f;

  void on_enable() override { refresh(); }
  // Written again only when the bindings or the gamepad change: the card is up while paused, and
  // its text is not made anew each frame.
  void update() override {
    const bool pad = pb::Input::of(world()).gamepad_connected();
    if (pad != shown_pad_ || pb::settings_store().current().key_bindings != shown_keys_) refresh();
  }

 private:
  pb::KeyBindings shown_keys_{};
  bool shown_pad_ = false;

  void refresh() {
    const pb::KeyBindings& k = pb::settings_store().current().key_bindings;
    shown_keys_ = k;
    shown_pad_ = pb::Input::of(world()).gamepad_connected();
    auto key = [&](pb::BoundAction a) { return k[static_cast<std::size_t>(a)]; };
    using A = pb::BoundAction;
    std::string text = "<b>KEYBOARD AND MOUSE</b>\nMove  " + key(A::Forward) + " " + key(A::Left) + " " + key(A::Back) +
                       " " + key(A::Right) + "     Look  Mouse\nFire  " + key(A::Fire) + "     Run  " + key(A::Run) +
                       "\nPause  " + key(A::Pause) + "     Full screen  " + key(A::FullScreen);
    if (keys && keys->text != text) keys->set_text(std::move(text));
    const bool pad = pb::Input::of(world()).gamepad_connected();
    if (auto* rect = object().get<pb::UiRect>()) {
      rect->size_delta = size;
      if (pad) (side_by_side ? rect->size_delta.x : rect->size_delta.y) += side_by_side ? size.x : kPadHeight;
    }
    if (side_by_side) {
      const float half = pad ? size.x * 0.5f : 0.0f;
      if (keys) keys->object().get<pb::UiRect>()->anchored_position.x = -half;
      if (gamepad) gamepad->object().get<pb::UiRect>()->anchored_position = {half, keys ? keys->object().get<pb::UiRect>()->anchored_position.y : 0.0f};
    }
    if (gamepad) {
      gamepad->enabled = pad;
      if (gamepad->text.empty())
        gamepad->set_text("<b>GAMEPAD</b>\nMove  left stick     Look  right stick\nFire  right trigger     Run  left trigger\n"
                          "Pause  Start");
    }
  }
};

// The controls card over the first match a player plays: shown for its first seconds, and
// remembered in the settings so that later matches start without it. Runs whose settings are not
// kept (headless, tests) never show it.
class FirstMatchControls : public pb::Behaviour {
 public:
  static constexpr float kShownSeconds = 12.0f;
  void start() override {
    pb::SettingsStore& store = pb::settings_store();
    if (store.folder().empty() || store.current().controls_card_seen ||
        world().scene_name() != SceneName(Scenes::gameScene)) {
      object().set_active(false);
      return;
    }
    store.set_controls_card_seen(true);
    shown_at_ = time().unscaled_time();
  }
  void update() override {
    // The pause panel lists the controls itself.
    if (time().unscaled_time() - shown_at_ >= kShownSeconds || time().time_scale() == 0.0f) object().set_active(false);
  }

 private:
  double shown_at_ = 0.0;
};

// A card listing the controls: a title, the keyboard and mouse, and the gamepad's lines while one
// is plugged in, below them (the card grows downward from its top edge) or beside them.
pb::Object* controls_card(pb::World& w, const char* name, pb::Transform* parent, ui::Place where, bool side_by_side) {
  where.pivot.y = 1.0f;
  where.offset.y += where.size.y * 0.5f;
  where.size.y = 156.0f;
  pb::Object* card = ui::Card(w, name, parent, where, kPanel);
  pb::Transform* t = &card->transform();
  const float width = where.size.x - 30.0f;
  label(w, "Title", t, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f}, {width, 34.0f}, 26.0f, "<b>CONTROLS</b>");
  auto* text = card->add<ControlsText>();
  text->size = where.size;
  text->side_by_side = side_by_side;
  text->keys = label(w, "Keys", t, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {width, 96.0f}, 19.0f, "");
  text->gamepad = label(w, "Gamepad", t, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -150.0f}, {width, 96.0f}, 19.0f, "");
  return card;
}

// Draws the on-screen touch controls where the input layer placed them, while it shows them.
// The widgets take no clicks: the input layer reads the fingers itself.
class TouchControlsView : public pb::Behaviour {
 public:
  pb::Object* pad = nullptr;  // the widgets below live in this object's own tree
  pb::Image* stick = nullptr;
  pb::Image* knob = nullptr;
  pb::Image* fire = nullptr;
  pb::Image* run = nullptr;
  pb::Image* pause = nullptr;

  void late_update() override {
    const pb::TouchView& v = pb::Input::of(world()).touch();
    const pb::Canvas* canvas = pb::ui::canvas_of(object());
    // Paused or over, the match's panels take the taps: the controls make way for them.
    const bool shown = v.shown && time().time_scale() >= 1.0f;
    if (pad->active_self() != shown) pad->set_active(shown);
    if (!shown || !canvas) return;
    const float scale = pb::ui::canvas_scaling(canvas->reference_resolution, v.layout.screen).scale;
    auto put = [scale](pb::Image* image, glm::vec2 centre, float radius) {
      auto* r = image->object().get<pb::UiRect>();
      r->anchored_position = centre / scale;
      r->size_delta = glm::vec2(2.0f * radius / scale);
    };
    put(stick, v.stick.centre, v.stick.radius);
    put(knob, v.knob, 0.45f * v.stick.radius);
    put(fire, v.layout.fire.centre, v.layout.fire.radius);
    put(run, v.layout.run.centre, v.layout.run.radius);
    put(pause, v.layout.pause.centre, v.layout.pause.radius);
    stick->colour.a = v.stick_held ? 0.32f : 0.2f;
    fire->colour = v.fire_held ? Colour{1.0f, 0.45f, 0.2f, 0.75f} : Colour{1.0f, 0.45f, 0.2f, 0.4f};
    run->colour = v.run_on ? Colour{0.3f, 0.85f, 1.0f, 0.7f} : Colour{1.0f, 1.0f, 1.0f, 0.25f};
  }
};

// The touch controls' widgets, hidden until the input layer shows them.
void BuildTouchControls(pb::World& w, pb::Transform* root) {
  pb::Object* holder = pb::ui::make_widget(w, "TouchControls", root);
  holder->get<pb::UiRect>()->stretch_to_parent();
  auto* view = holder->add<TouchControlsView>();
  view->pad = pb::ui::make_widget(w, "TouchPad", &holder->transform());
  view->pad->get<pb::UiRect>()->stretch_to_parent();
  pb::Transform* pad = &view->pad->transform();
  auto circle = [&](const char* name, pb::Transform* parent, Colour colour, const char* caption, float font) {
    pb::Image* image = image_at_origin(w, name, parent, colour);
    image->shape = "circle";
    if (caption)
      label(w, "Caption", &image->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160.0f, 40.0f}, font, caption);
    return image;
  };
  view->stick = circle("TouchStick", pad, {1.0f, 1.0f, 1.0f, 0.2f}, nullptr, 0.0f);
  view->knob = circle("TouchKnob", pad, {1.0f, 1.0f, 1.0f, 0.5f}, nullptr, 0.0f);
  view->fire = circle("TouchFire", pad, {1.0f, 0.45f, 0.2f, 0.4f}, "FIRE", 26.0f);
  view->run = circle("TouchRun", pad, {1.0f, 1.0f, 1.0f, 0.25f}, "RUN", 20.0f);
  view->pause = image_at_origin(w, "TouchPause", pad, {1.0f, 1.0f, 1.0f, 0.85f});
  view->pause->shape = "pause";
  view->pad->set_active(false);
}

}  // namespace

// The prefab is a local static, built on the first call and kept until the program ends. That is
// why ConnectMatchController can hand out its address.
const pb::Prefab& MessageLabel() {
  static const pb::Prefab prefab{"Message", [](pb::Object& root) {
                                   auto* r = root.add<pb::UiRect>();
                                   r->size_delta = {0.0f, 30.0f};
                                   auto* t = root.add<pb::Text>();
                                   t->font_size = 22.0f;
                                   t->align = pb::TextAlign::Right;
                                 }};
  return prefab;
}

Hud BuildHud(pb::World& w) {
  Hud h;
  h.canvas = w.create_object("Canvas");
  h.canvas->add<pb::Canvas>();
  h.canvas->add<pb::UiRect>();
  pb::Transform* root = &h.canvas->transform();

  h.timer = label(w, "Timer", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -12.0f}, {220.0f, 56.0f},
                  44.0f, "02:30");
  h.timer->enabled = false;
  h.last_seconds = label(w, "LastSeconds", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -8.0f},
                         {220.0f, 90.0f}, 80.0f, "24");
  h.last_seconds->colour = {1.0f, 0.3f, 0.2f, 1.0f};
  h.last_seconds->enabled = false;
  h.start_countdown = label(w, "StartCountdown", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 80.0f},
                            {400.0f, 160.0f}, 140.0f, "3");
  h.start_countdown->enabled = false;

  label(w, "AliveCaption", root, {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -12.0f}, {200.0f, 24.0f}, 18.0f,
        "IN PLAY", pb::TextAlign::Right);
  h.alive = label(w, "Alive", root, {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -34.0f}, {200.0f, 44.0f},
                  38.0f, "0", pb::TextAlign::Right);
  label(w, "KillsCaption", root, {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -12.0f}, {200.0f, 24.0f}, 18.0f,
        "KILLS", pb::TextAlign::Left);
  h.kills = label(w, "Kills", root, {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -34.0f}, {200.0f, 44.0f}, 38.0f,
                  "0", pb::TextAlign::Left);

  image(w, "HealthBack", root, {0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 20.0f}, {320.0f, 26.0f}, kBarBack);
  h.health_bar = image(w, "Health", root, {0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 20.0f}, {320.0f, 26.0f},
                       pb::colours::green);
  h.health_bar->fill_method = pb::FillMethod::Horizontal;
  label(w, "HealthCaption", root, {0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 50.0f}, {200.0f, 24.0f}, 18.0f,
        "HEALTH", pb::TextAlign::Left);

  h.bullets = label(w, "Bullets", root, {1.0f, 0.0f}, {1.0f, 0.0f}, {-20.0f, 16.0f}, {200.0f, 60.0f},
                    52.0f, "60", pb::TextAlign::Right);
  label(w, "BulletsCaption", root, {1.0f, 0.0f}, {1.0f, 0.0f}, {-20.0f, 76.0f}, {200.0f, 24.0f}, 18.0f,
        "PAINTBALLS", pb::TextAlign::Right);

  h.reload_bar = image(w, "Reload", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 110.0f}, {300.0f, 16.0f},
                       pb::colours::red);
  h.reload_bar->fill_method = pb::FillMethod::Horizontal;
  h.reload_bar->set_fill_amount(0.0f);
  h.reload_bar->enabled = false;
  h.reload_caption = label(w, "ReloadCaption", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 130.0f},
                           {300.0f, 30.0f}, 24.0f, "RELOADING...");
  h.reload_caption->enabled = false;

  pb::Image* cursor = image(w, "AimCursor", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {28.0f, 28.0f},
                            {1.0f, 1.0f, 1.0f, 0.9f});
  cursor->shape = "crosshair";
  h.aim_cursor = &cursor->object();
  pb::Image* marker = image(w, "HitMarker", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40.0f, 40.0f},
                            {1.0f, 0.25f, 0.2f, 1.0f});
  marker->shape = "crosshair";
  marker->object().get<pb::UiRect>()->rotation_degrees = 45.0f;  // an X
  h.hit_marker = &marker->object();
  h.hit_marker->set_active(false);

  // The indicator: a pivot at the centre of the view, turned by the game, with a bar near the
  // edge of a circle around the cursor.
  pb::Object* pivot = pb::ui::make_widget(w, "HitIndicator", root);
  place(pivot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10.0f, 10.0f});
  image(w, "Arrow", &pivot->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 230.0f}, {90.0f, 14.0f},
        {1.0f, 0.2f, 0.15f, 0.9f});
  h.hit_indicator = pivot;
  h.hit_indicator->set_active(false);
  h.hit_tint = image(w, "HitTint", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.8f, 0.0f, 0.0f, 0.0f});
  h.hit_tint->object().get<pb::UiRect>()->stretch_to_parent();
  h.hit_tint->enabled = false;

  pb::Object* messages = pb::ui::make_widget(w, "Messages", root);
  place(messages, {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -90.0f}, {420.0f, 300.0f});
  messages->add<pb::VerticalLayout>();
  h.messages = &messages->transform();

  // The player is out: who did it, and in war the seconds to the respawn. Hidden until then.
  h.out_note = label(w, "OutNote", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 150.0f}, {800.0f, 56.0f}, 44.0f, "");
  h.out_note->colour = {1.0f, 0.45f, 0.3f, 1.0f};
  h.out_note->enabled = false;
  h.back_in = label(w, "BackIn", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 95.0f}, {600.0f, 50.0f}, 38.0f, "");
  h.back_in->enabled = false;
  // Its top edge a little below the aim cursor, clear of the reload bar under it.
  h.controls_card = controls_card(w, "ControlsCard", root, ui::At({0.0f, -110.0f}, {560.0f, 0.0f}), true);
  h.controls_card->add<FirstMatchControls>();

  BuildTouchControls(w, root);
  pb::Image* pause = image(w, "gamePause", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {170.0f, -16.0f},
                           {48.0f, 48.0f}, {1.0f, 1.0f, 1.0f, 0.85f});
  pause->shape = "pause";
  h.pause_button = pause->object().add<pb::Button>();
  h.pause_button->cancel = true;  // Esc in play pauses

  h.pause_menu = panel(w, "PauseMenu", root, "PAUSED");
  pb::Transform* pbox = h.pause_menu->transform().find("Box");
  // The panel's buttons on the left, the controls on the right.
  pbox->object().get<pb::UiRect>()->anchored_position = {-230.0f, 0.0f};
  h.pause_controls = controls_card(w, "PauseControls", &h.pause_menu->transform(), ui::At({230.0f, 210.0f}, {460.0f, 0.0f}), false);
  h.resume = button(w, "gameResume", pbox, {0.0f, 40.0f}, "RESUME");
  h.resume->cancel = true;
  h.pause_replay = button(w, "gameReplay", pbox, {0.0f, -30.0f}, "REPLAY", ui::ButtonStyle::Secondary);
  h.pause_home = button(w, "gotoHome", pbox, {0.0f, -100.0f}, "HOME", ui::ButtonStyle::Quiet);
  // The player's settings panel, the same as the kit menu's, over the paused match.
  pb::Button* settings = button(w, "OpenSettingsScreen", pbox, {0.0f, -170.0f}, "SETTINGS", ui::ButtonStyle::Quiet);
  pb::Object* settings_panel = BuildSettingsPanel(w, root);
  settings->add_on_click([settings_panel] { settings_panel->set_active(true); });
  if (pb::Transform* card = settings_panel->transform().find("SettingsCard"))
    if (pb::Transform* done = card->find("CloseSettingsScreen"))
      done->object().get<pb::Button>()->add_on_click([settings_panel] { settings_panel->set_active(false); });

  h.end_menu = panel(w, "MatchEndedMenu", root, "MATCH OVER");
  pb::Transform* ebox = h.end_menu->transform().find("Box");
  // Wide enough for two buttons side by side on the REPLAY row.
  ebox->object().get<pb::UiRect>()->size_delta = {580.0f, 560.0f};
  if (pb::Transform* title = ebox->find("Title")) title->object().get<pb::UiRect>()->size_delta = {540.0f, 60.0f};
  h.end_result = label(w, "Verdict", ebox, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 160.0f}, {540.0f, 50.0f},
                       44.0f, "");
  h.end_cause = label(w, "Cause", ebox, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 124.0f}, {540.0f, 32.0f},
                      26.0f, "");
  h.end_place = label(w, "Place", ebox, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 92.0f}, {540.0f, 32.0f},
                      26.0f, "");
  h.end_place->colour = {1.0f, 0.85f, 0.2f, 1.0f};
  label(w, "KillsCaption", ebox, {0.5f, 0.5f}, {1.0f, 0.5f}, {-10.0f, 52.0f}, {180.0f, 40.0f}, 28.0f,
        "KILLS", pb::TextAlign::Right);
  h.end_kills = label(w, "Kills", ebox, {0.5f, 0.5f}, {0.0f, 0.5f}, {10.0f, 52.0f}, {180.0f, 40.0f},
                      34.0f, "0", pb::TextAlign::Left);
  label(w, "CoinsCaption", ebox, {0.5f, 0.5f}, {1.0f, 0.5f}, {-10.0f, 14.0f}, {180.0f, 40.0f}, 28.0f,
        "COINS", pb::TextAlign::Right);
  h.end_coins = label(w, "Coins", ebox, {0.5f, 0.5f}, {0.0f, 0.5f}, {10.0f, 14.0f}, {180.0f, 40.0f},
                      34.0f, "0", pb::TextAlign::Left);
  h.end_stats = label(w, "Stats", ebox, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -32.0f}, {540.0f, 50.0f},
                      20.0f, "");
  h.end_coins->colour = {1.0f, 0.85f, 0.2f, 1.0f};
  h.end_replay = ui::ActionButton(w, "gameReplay", ebox, ui::At({-105.0f, -110.0f}, {200.0f, 56.0f}), "REPLAY",
                                  ui::ButtonStyle::Secondary, 28.0f);
  // Watching the match just played: the window opens its recording.
  pb::Button* watch = ui::ActionButton(w, "watchReplay", ebox, ui::At({105.0f, -110.0f}, {200.0f, 56.0f}), "WATCH",
                                       ui::ButtonStyle::Secondary, 28.0f);
  watch->add_on_click([&w] { ReplayWatchRequest(w) = std::string(); });
  h.end_home = button(w, "gotoHome", ebox, {0.0f, -190.0f}, "HOME", ui::ButtonStyle::Quiet);
  h.end_home->cancel = true;  // Esc on the end panel goes home
  return h;
}

bool ClickChangesPlay(std::string_view name) {
  return name == "gamePause" || name == "gameResume" || name == "gameReplay" || name == "gotoHome";
}

void ConnectMatchController(const Hud& h, GameHandler& g) {
  g.Playerkills = h.kills;
  g.AlivePlayertext = h.alive;
  g.CountDown = h.last_seconds;
  g.Showtimer = h.timer;
  g.killsCount = h.end_kills;
  g.CoinsCount = h.end_coins;
  g.ResultText = h.end_result;
  g.CauseText = h.end_cause;
  g.PlaceText = h.end_place;
  g.StatsText = h.end_stats;
  g.PauseMenu = h.pause_menu;
  g.GameMatchEndedMenu = h.end_menu;
  g.canvasPanel_transform = h.messages;
  g.Texttemplate = &MessageLabel();
  pb::Handle<GameHandler> handler(&g);
  auto bind = [handler](pb::Button* b, void (GameHandler::*action)()) {
    b->add_on_click([handler, action] {
      if (GameHandler* live = handler.get()) (live->*action)();
    });
  };
  bind(h.pause_button, &GameHandler::gamePause);
  bind(h.resume, &GameHandler::gameResume);
  bind(h.pause_replay, &GameHandler::gameReplay);
  bind(h.pause_home, &GameHandler::gotoHome);
  bind(h.end_replay, &GameHandler::gameReplay);
  bind(h.end_home, &GameHandler::gotoHome);
}

}  // namespace scenes
