#pragma once
// What the game's own screens share: their sound requests, and showing objects and writing labels
// that a scene sets, with a logged error naming the screen, its object and the field when the
// scene left one unset (the screen then carries on without it).
#include <string>
#include <string_view>

#include "platform/core/Handle.h"

namespace pb {
class Component;
class Object;
class Text;
}  // namespace pb

namespace screens {

// Sound requests go to the long-lived sound controller and are skipped when there is none.
void ButtonSound();
void PurchaseSound();
void MenuMusic();

/// Logs "<cls> on '<object>': <problem>" as an error.
void report(const char* cls, const pb::Component& owner, std::string_view problem);
/// Activates or deactivates `target`; reports the field when it is not set.
void show(const char* cls, const pb::Component& owner, const pb::Handle<pb::Object>& target,
          std::string_view field, bool shown);
/// Writes `text` into the label; reports the field when it is not set.
void set_label(const char* cls, const pb::Component& owner, const pb::Handle<pb::Text>& label,
               std::string_view field, std::string text);
/// Keeps a coin label on the coins of the save record: writes them when the label shows another
/// count (a purchase in the kit store changes them under the screen). An unset label is skipped;
/// the screen reported it when it opened.
void follow_saved_coins(const pb::Handle<pb::Text>& label);

}  // namespace screens
