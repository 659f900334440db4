// Deferred clips: their length is known at once, their samples are made on the first read only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "support/TestWorld.h"

namespace {

TEST(AudioClipTest, DeferredClipMakesItsSamplesOnceOnFirstReadAndNotForSilentPlay) {
  std::atomic<int> made{0};
  auto clip = pb::AudioClip::Deferred("tone", 4410, [&] {
    ++made;
    return std::vector<float>(2 * 4410, 0.25f);
  });
  EXPECT_EQ(clip->frames(), 4410u);
  EXPECT_NEAR(clip->length(), 0.1, 1e-9);
  EXPECT_FALSE(clip->empty());

  // Played with no audio device: the source keeps time from the length alone.
  test::TestWorld world;
  auto* source = world.create_object("speaker")->add<pb::AudioSource>();
  source->set_clip(clip);
  source->play();
  world.run_for(0.2);
  EXPECT_GE(source->position(), 0.0);
  EXPECT_EQ(made.load(), 0);

  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) readers.emplace_back([&] { EXPECT_EQ(clip->samples()[3], 0.25f); });
  for (auto& t : readers) t.join();
  EXPECT_EQ(made.load(), 1);
}

TEST(AudioClipTest, DeferredClipOfTheWrongSizeIsFittedToItsLength) {
  for (const std::size_t made : {std::size_t{10}, std::size_t{500}}) {
    auto clip = pb::AudioClip::Deferred("odd", 100, [&] { return std::vector<float>(made, 1.0f); });
    ASSERT_EQ(clip->samples().size(), 200u) << made;
    EXPECT_EQ(clip->samples()[199], made > 199 ? 1.0f : 0.0f);
  }
}

}  // namespace
