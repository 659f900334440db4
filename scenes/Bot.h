#pragma once
// The bots: three looks, three guns each, and the names they can take.
#include <string>
#include <vector>

#include "platform/core/Prefab.h"

namespace scenes {

/// The bot templates the roster clones, one per look.
const std::vector<const pb::Prefab*>& BotTemplates();
/// Names for bots; a match takes six of them.
std::vector<std::string> BotNames();

}  // namespace scenes
