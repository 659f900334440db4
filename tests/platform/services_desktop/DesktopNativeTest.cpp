// The desktop share and browser, on SDL's dummy video driver (no display needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/services_desktop/DesktopNative.h"
#include "platform/services/Toast.h"
#include "platform/ui/Widgets.h"
#include "support/TestWorld.h"

namespace {

// Walks from the toast canvas through "Lines" to the first line's text. A missing step gives "",
// so a toast that was not shown fails the comparison instead of crashing the test.
std::string toast_text(pb::World& world) {
  pb::Object* canvas = world.find(pb::toast::kCanvasName);
  pb::Transform* lines = canvas ? canvas->transform().find("Lines") : nullptr;
  pb::Transform* line = lines ? lines->first_child() : nullptr;
  pb::Text* t = line ? line->object().get_in_children<pb::Text>() : nullptr;
  return t ? t->text : "";
}

TEST(DesktopShareTest, CopiesTextAndAddressToTheClipboardAndSaysSo) {
  // SDL picks its video driver when the subsystem starts, so the hint has to come first.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  test::TestWorld world;
  pb::DesktopShare share(&world);
  pb::ShareResult result = pb::ShareResult::Closed;
  share.Share("Paintball Arena - Google Play Store\nCome and play", "https://example.org/app",
              [&](pb::ShareResult r) { result = r; });
  EXPECT_EQ(result, pb::ShareResult::Completed);
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "Paintball Arena - Google Play Store\nCome and play\nhttps://example.org/app");
  // SDL hands out a copy of the clipboard text that the caller must release with SDL_free.
  SDL_free(copied);
  EXPECT_EQ(toast_text(world), "Copied to the clipboard: https://example.org/app");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  // Without the window system nothing is copied, and the note says so.
  test::TestWorld later;
  // The result still holds Completed from the first share, so finding Closed below shows that this
  // callback ran too.
  pb::DesktopShare no_video(&later);
  no_video.Share("text", "https://example.org", [&](pb::ShareResult r) { result = r; });
  EXPECT_EQ(result, pb::ShareResult::Closed);
  EXPECT_EQ(toast_text(later), "Could not copy to the clipboard");
}

TEST(DesktopWebBrowserTest, RefusesWhatIsNotAWebAddress) {
  pb::LogCapture log;
  pb::DesktopWebBrowser browser;
  // The refusal is checked through the log, as the call gives no result here.
  browser.OpenURL("file:///etc/passwd");
  EXPECT_TRUE(log.contains("refused to open 'file:///etc/passwd'"));
}

}  // namespace
