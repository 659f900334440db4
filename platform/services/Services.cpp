/*
 * Passes each field of the record to its own setter, null ones included, so a second call replaces
 * the whole of the first: a service absent from the new record is taken off the world, not kept.
 */
#include "platform/services/Services.h"

#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/Resources.h"
#include "platform/services/ScreenFade.h"

namespace pb {

void install_services(World& world, const Services& services) {
  set_dialogs(world, services.dialogs);
  set_screen_fade(world, services.screen_fade);
  set_notifications(world, services.notifications);
  set_resources(world, services.resources);
  set_files(world, services.files);
  set_advertising(world, services.advertising);
  set_store_rating(world, services.store_rating);
}

}  // namespace pb
