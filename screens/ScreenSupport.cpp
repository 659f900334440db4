/*
 * Stateless helpers that look up their target on each call and tolerate its absence. Sound
 * requests and follow_saved_coins then do nothing, while show and set_label log the field through
 * report, so a screen can call them without checking its handles first.
 */
#include "screens/ScreenSupport.h"

#include "kit/Vesk_SoundController.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"

namespace screens {

void ButtonSound() {
  if (auto controller = Vesk_SoundController::Instance()) controller->PlaySingleSFX(SoundType::ButtonPressed);
}
void PurchaseSound() {
  if (auto controller = Vesk_SoundController::Instance())
    controller->PlaySingleSFX(SoundType::VirtualItemPurchased);
}
void MenuMusic() {
  if (auto controller = Vesk_SoundController::Instance()) controller->PlayMusicLoop(SoundType::MenuMusic);
}

void report(const char* cls, const pb::Component& owner, std::string_view problem) {
  pb::log::error(std::string(cls) + " on '" + owner.object().name() + "': " + std::string(problem));
}

void show(const char* cls, const pb::Component& owner, const pb::Handle<pb::Object>& target,
          std::string_view field, bool shown) {
  if (pb::Object* o = target.get()) o->set_active(shown);
  else report(cls, owner, std::string(field) + " is not set");
}

void set_label(const char* cls, const pb::Component& owner, const pb::Handle<pb::Text>& label,
               std::string_view field, std::string text) {
  if (pb::Text* t = label.get()) t->set_text(std::move(text));
  else report(cls, owner, std::string(field) + " is not set");
}

void follow_saved_coins(const pb::Handle<pb::Text>& label) {
  pb::Text* t = label.get();
  // Silent because this is meant to run every frame, where a report would flood the log.
  if (!t || !SaveData::Instance) return;
  std::string coins = std::to_string(SaveData::Instance->UserCoins);
  // The label's own text serves as the last written count, so set_text is called only when the
  // number differs.
  if (t->text != coins) t->set_text(std::move(coins));
}

}  // namespace screens
