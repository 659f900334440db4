/*
 * The destruction scheduled at start and the hand-back in EnqueCall are separate paths; without a
 * pool, EnqueCall only detaches the splash.
 */
#include "combat/splashScript.h"

#include "combat/ObjectPooling.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

void splashScript::start() { world().destroy(&object(), kLifetime); }

void splashScript::EnqueCall() {
  transform().set_parent(nullptr, true);
  if (ObjectPooling* pool = ObjectPooling::instance.in(world()).get())
    pool->EnqueObject(object().tag(), &object());
}
