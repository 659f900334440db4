/*
 * Schedules the destruction once, at start, so no per-frame countdown is needed.
 */
#include "combat/ragdollScript.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"

void ragdollScript::start() { world().destroy(&object(), kLifetime); }
