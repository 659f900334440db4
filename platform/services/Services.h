#pragma once
// The services the application hands a world. Each accessor (`dialogs()`, `files()`...) resolves
// through the current world, then the calling thread, then the built-in stand-in (WorldService.h):
// a record left empty, or a field left nullptr, lets the world see what its thread has.
//
//   pb::Services services;
//   services.dialogs = &desktop_dialogs;
//   pb::install_services(world, services);   // this world's alone
//   ...
//   pb::install_services(world, {});         // taken out again before the services die
namespace pb {

class World;
class AdvertisingService;
class DialogService;
class FileSystem;
class NotificationService;
class ResourceService;
class ScreenFadeService;
class StoreRatingService;

struct Services {
  DialogService* dialogs = nullptr;
  ScreenFadeService* screen_fade = nullptr;
  NotificationService* notifications = nullptr;
  ResourceService* resources = nullptr;
  FileSystem* files = nullptr;
  AdvertisingService* advertising = nullptr;
  StoreRatingService* store_rating = nullptr;
};

/// Installs every field of `services` on `world` (nullptr fields fall back to the thread's).
void install_services(World& world, const Services& services);

}  // namespace pb
