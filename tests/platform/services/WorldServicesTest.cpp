#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/Resources.h"
#include "platform/services/ScreenFade.h"
#include "platform/services/Services.h"

namespace {

// A file system that refuses everything: only its address matters here.
class NoFiles final : public pb::FileSystem {
 public:
  bool exists(const std::string&) override { return false; }
  std::optional<std::string> read_all(const std::string&, std::size_t, std::string&) override { return std::nullopt; }
  bool write_atomic(const std::string&, std::string_view, std::string&) override { return false; }
  bool remove(const std::string&, std::string&) override { return false; }
  bool rename(const std::string&, const std::string&, std::string&) override { return false; }
};

// One of each service, and the record that hands them to a world.
struct Fakes {
  pb::RecordingDialogs dialogs;
  pb::RecordingScreenFade fade;
  pb::RecordingNotifications notifications;
  pb::FakeResources resources;
  NoFiles files;
  pb::RecordingAdvertising advertising;
  pb::RecordingStoreRating store_rating;
  pb::Services services() {
    return {&dialogs, &fade, &notifications, &resources, &files, &advertising, &store_rating};
  }
};

// Every accessor, as the address of what it resolves to now.
std::vector<const void*> resolved() {
  return {&pb::dialogs(),   &pb::screen_fade(), &pb::notifications(), &pb::resources(),
          &pb::files(),     &pb::advertising(), &pb::store_rating()};
}

std::vector<const void*> addresses(Fakes& f) {
  return {&f.dialogs, &f.fade, &f.notifications, &f.resources, &f.files, &f.advertising, &f.store_rating};
}

// Each accessor resolves through the current world, then the thread, then the stand-in, and two
// worlds on one thread stepped in turn never see each other's services.
TEST(WorldServicesTest, EachAccessorResolvesThroughTheCurrentWorldThenTheThreadThenTheStandIn) {
  Fakes of_a, of_thread;
  pb::World a, b;
  b.make_current();
  const std::vector<const void*> stand_ins = resolved();

  pb::install_services(a, of_a.services());
  a.make_current();
  EXPECT_EQ(resolved(), addresses(of_a));
  b.make_current();
  EXPECT_EQ(resolved(), stand_ins) << "a world given nothing sees none of another's";

  pb::set_dialogs(&of_thread.dialogs);
  pb::set_screen_fade(&of_thread.fade);
  pb::set_notifications(&of_thread.notifications);
  pb::set_resources(&of_thread.resources);
  pb::set_files(&of_thread.files);
  pb::set_advertising(&of_thread.advertising);
  pb::set_store_rating(&of_thread.store_rating);
  EXPECT_EQ(resolved(), addresses(of_thread)) << "a world with none of its own sees the thread's";
  a.make_current();
  EXPECT_EQ(resolved(), addresses(of_a)) << "a world's own comes before the thread's";

  pb::install_services(a, {});
  EXPECT_EQ(resolved(), addresses(of_thread));
  for (auto* reset : std::initializer_list<void (*)()>{
           [] { pb::set_dialogs(nullptr); }, [] { pb::set_screen_fade(nullptr); },
           [] { pb::set_notifications(nullptr); }, [] { pb::set_resources(nullptr); },
           [] { pb::set_files(nullptr); }, [] { pb::set_advertising(nullptr); },
           [] { pb::set_store_rating(nullptr); }})
    reset();
  EXPECT_EQ(resolved(), stand_ins);
}

// A dialog asked for in one world is seen by that world's service alone.
TEST(WorldServicesTest, ADialogAskedForInOneWorldIsNotSeenByTheOther) {
  pb::RecordingDialogs shown_a, shown_b;
  pb::World a, b;
  pb::set_dialogs(a, &shown_a);
  pb::set_dialogs(b, &shown_b);
  a.make_current();
  pb::dialogs().ShowAlert("Quit", "Leave the match?", "OK");
  b.make_current();
  pb::dialogs().ShowDialog("Buy", "Unlock the Marksman?", {"Yes", "No"}, [](const std::string&) {});
  ASSERT_EQ(shown_a.shown.size(), 1u);
  EXPECT_EQ(shown_a.shown[0].title, "Quit");
  ASSERT_EQ(shown_b.shown.size(), 1u);
  EXPECT_EQ(shown_b.shown[0].title, "Buy");
}

// A fade or a notification service that dies takes itself out, so the accessor never reaches a
// dead one.
TEST(WorldServicesTest, AServiceThatDiesIsTakenOutOfItsWorldAndItsThread) {
  pb::World world;
  const void* stand_in = &pb::screen_fade();
  {
    pb::DesktopScreenFade fade(world);
    pb::set_screen_fade(world, &fade);
    pb::set_screen_fade(&fade);
    EXPECT_EQ(&pb::screen_fade(), &fade);
  }
  EXPECT_EQ(&pb::screen_fade(), stand_in);
}

// Worlds on other threads see neither the services installed on this thread nor its worlds'.
TEST(WorldServicesTest, WorldsOnOtherThreadsSeeOnlyTheirOwnServices) {
  Fakes here;
  pb::World world;
  pb::install_services(world, here.services());
  pb::set_dialogs(&here.dialogs);
  constexpr int kThreads = 4;
  std::vector<std::vector<const void*>> seen(kThreads), own(kThreads), expected(kThreads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        auto fakes = std::make_unique<Fakes>();
        pb::World other;
        seen[t] = resolved();
        pb::install_services(other, fakes->services());
        own[t] = resolved();
        expected[t] = addresses(*fakes);
        pb::install_services(other, {});
      });
    for (std::thread& t : threads) t.join();
  }
  const std::vector<const void*> mine = addresses(here);
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_NE(seen[t][i], mine[i]) << "thread " << t << ", service " << i;
    EXPECT_EQ(own[t], expected[t]);
  }
  EXPECT_EQ(resolved(), mine);
  pb::install_services(world, {});
  pb::set_dialogs(nullptr);
}

// The data folder is read from many threads while another sets it: each read is a folder that was
// set (or the default), whole.
TEST(WorldServicesTest, TheDataFolderIsSafeToReadFromManyThreadsWhileItIsSet) {
  const std::string was = pb::persistent_data_path();
  const std::vector<std::string> folders{"/tmp/pb-data-a", "/tmp/pb-data-b", "/tmp/pb-data-c"};
  std::set<std::string> allowed(folders.begin(), folders.end());
  allowed.insert(was);
  std::vector<std::thread> readers;
  std::vector<std::set<std::string>> seen(4);
  for (std::size_t r = 0; r < seen.size(); ++r)
    readers.emplace_back([&seen, r] {
      for (int i = 0; i < 2000; ++i) seen[r].insert(pb::persistent_data_path());
    });
  for (int i = 0; i < 30; ++i) pb::set_persistent_data_path(folders[static_cast<std::size_t>(i) % folders.size()]);
  for (std::thread& t : readers) t.join();
  for (const auto& s : seen)
    for (const std::string& folder : s) EXPECT_TRUE(allowed.count(folder)) << folder;
  pb::set_persistent_data_path(was);
}

}  // namespace
