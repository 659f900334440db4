#include "platform/services/DesktopDialogs.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Overlay.h"
#include "platform/ui/TextLayout.h"

namespace pb {
namespace {

constexpr float kTitleSize = 36.0f;
constexpr float kMessageSize = 24.0f;
constexpr float kMargin = 20.0f;          // text to the box's sides (as overlay::add_label leaves)
constexpr float kPadTop = 28.0f;
constexpr float kGap = 14.0f;
constexpr float kButtonsHeight = 24.0f + 58.0f + 16.0f;  // the button row and its margins
constexpr glm::vec2 kMinSize{680.0f, 200.0f};
constexpr glm::vec2 kMaxSize{1200.0f, 680.0f};         // inside the smallest canvas (1280 x 720)

}  // namespace

void DesktopDialogs::ShowAlert(const std::string& title, const std::string& message, const std::string& button) {
  ShowDialog(title, message, {button}, {});
}

void DesktopDialogs::ShowDialog(const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, OnPressed on_pressed) {
  std::string captions;
  for (const auto& b : buttons) captions += (captions.empty() ? "" : " | ") + b;
  log::info("Dialog: " + title + ": " + message + " [" + captions + "]");
  const std::vector<std::string> shown = buttons.empty() ? std::vector<std::string>{"Ok"} : buttons;

  // The box grows to its text: wide enough for the longer line up to the screen's reference width,
  // then tall enough for the lines the text wraps to, up to the reference height.
  const ui::FontMetrics& metrics = ui::font_metrics();
  std::vector<float> widths;
  float widest = 0.0f;
  ui::measure_lines(metrics, title, kTitleSize, true, widths);
  for (float w : widths) widest = std::max(widest, w);
  ui::measure_lines(metrics, message, kMessageSize, true, widths);
  for (float w : widths) widest = std::max(widest, w);
  const float width = std::clamp(widest + 2.0f * kMargin + 1.0f, kMinSize.x, kMaxSize.x);
  const float inner = width - 2.0f * kMargin;
  ui::FittedText title_fit, message_fit;
  ui::fit_text(metrics, title, kTitleSize, kTitleSize, true, {inner, kMaxSize.y}, title_fit);
  ui::fit_text(metrics, message, kMessageSize, kMessageSize, true, {inner, kMaxSize.y}, message_fit);
  const float title_h = title_fit.height + 8.0f;
  const float message_h = message.empty() ? 0.0f : message_fit.height + 8.0f;
  const float height = std::clamp(kPadTop + title_h + kGap + message_h + kGap + kButtonsHeight, kMinSize.y, kMaxSize.y);

  overlay::Panel panel = overlay::make_panel(world_, "Dialog", overlay::kDialogOrder, {width, height},
                                             {0.0f, 0.0f, 0.0f, 0.55f});
  // Under the title, the message in the room left above the buttons.
  const float title_y = height * 0.5f - kPadTop - title_h * 0.5f;
  const float room_top = title_y - title_h * 0.5f - kGap;
  const float room_bottom = -height * 0.5f + kButtonsHeight;
  Text* t = overlay::add_label(world_, panel.box, "Title", title, title_y, kTitleSize, colours::white);
  t->object().get<UiRect>()->size_delta.y = title_h;
  Text* m = overlay::add_label(world_, panel.box, "Message", message, (room_top + room_bottom) * 0.5f, kMessageSize,
                               {0.85f, 0.88f, 0.95f, 1.0f});
  m->object().get<UiRect>()->size_delta.y = std::max(room_top - room_bottom, message_h);
  // One shared answer for every button, so the callback runs at most once.
  auto answer = std::make_shared<OnPressed>(std::move(on_pressed));
  Handle<Object> root(panel.root);
  World* world = &world_;
  for (Button* b : overlay::add_buttons(world_, panel.box, shown)) {
    const std::string caption = b->object().name();
    b->add_on_click([answer, root, world, caption] {
      Object* o = root.get();
      if (!o || o->is_pending_destroy()) return;
      world->destroy(o);
      if (OnPressed f = std::exchange(*answer, OnPressed{})) f(caption);
    });
  }
}

}  // namespace pb
