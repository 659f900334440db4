#include "platform/audio_sdl/MixerAudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace pb {

namespace {

constexpr int kBytesPerFrame = AudioClip::kChannels * static_cast<int>(sizeof(float));

/// Initialises SDL audio on `driver` (nullptr: SDL's own choice) and opens the mixer in the
/// clip format, so clips play without conversion. On failure SDL audio is shut again.
bool open_mixer(const char* driver, int buffer_frames, std::string& error) {
  if (driver)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  // The sound libraries print what they find wrong with each device they try (no card, no
  // server) straight to the terminal: that goes to the log file instead.
  LibraryOutputToLog quiet("Sound library");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // allowed_changes = 0: SDL converts to whatever the hardware wants, the mix stays float.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_F32SYS, AudioClip::kChannels, buffer_frames,
                          nullptr, 0) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

/// One mixer channel. The chunk points into the clip that its source holds; the source keeps the
/// clip alive and halts the channel before letting go of it.
struct ChannelSlot {
  Mix_Chunk chunk{};
  std::atomic<std::int64_t> bytes{0};  // written by the mixer thread
  std::atomic<float> left{1.0f}, right{1.0f};  // read by the mixer thread
  bool in_use = false;
  float volume = 1.0f;
  AudioGroup group = AudioGroup::Effects;
};

struct MixerAudioSystem::Impl {
  bool open = false;
  std::string driver;
  std::deque<ChannelSlot> slots;  // index = mixer channel; a deque keeps slots in place
  std::vector<int> free_slots;
  int allocated = 0;
  int in_use = 0;

  float group_volumes[2] = {1.0f, 1.0f};
  std::atomic<float> master{1.0f};  // read by the mixer thread

  std::atomic<bool> capturing{false};
  mutable std::mutex capture_mutex;
  std::vector<float> capture;
  std::size_t capture_limit = 0;  // samples

  bool valid(int channel) const {
    return open && channel >= 0 && channel < static_cast<int>(slots.size());
  }

  // Runs on the mixer thread for every buffer of a playing channel: counts what it takes.
  static void SDLCALL count_frames(int, void*, int len, void* slot) {
    static_cast<ChannelSlot*>(slot)->bytes.fetch_add(len, std::memory_order_relaxed);
  }

  // Runs on the mixer thread for every buffer of a placed channel: weighs its two sides.
  static void SDLCALL pan(int, void* stream, int len, void* slot) {
    const auto* s = static_cast<ChannelSlot*>(slot);
    const float l = s->left.load(std::memory_order_relaxed), r = s->right.load(std::memory_order_relaxed);
    if (l == 1.0f && r == 1.0f) return;
    float* samples = static_cast<float*>(stream);
    const std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
      samples[i] *= l;
      samples[i + 1] *= r;
    }
  }

  // Runs on the mixer thread after all channels are mixed.
  static void SDLCALL post_mix(void* self, Uint8* stream, int len) {
    auto* impl = static_cast<Impl*>(self);
    float* samples = reinterpret_cast<float*>(stream);
    const std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
    const float master = impl->master.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) samples[i] = AudioSystem::soft_limit(samples[i] * master);
    if (!impl->capturing.load(std::memory_order_acquire)) return;
    std::lock_guard lock(impl->capture_mutex);
    const std::size_t room = impl->capture_limit - impl->capture.size();
    impl->capture.insert(impl->capture.end(), samples, samples + std::min(n, room));
  }
};

MixerAudioSystem::MixerAudioSystem(const AudioSettings& settings) : impl_(std::make_unique<Impl>()) {
  if (current()) {
    log::warning("A second AudioSystem was made while one owns the audio device; it stays silent");
    return;
  }
  const int buffer = std::clamp(settings.buffer_frames, 128, 8192);
  const char* wanted = settings.driver.empty() ? nullptr : settings.driver.c_str();
  std::string error;
  bool open = open_mixer(wanted, buffer, error);
  if (!open && !(wanted && settings.driver == "dummy")) {
    const std::string first_error = error;
    open = open_mixer("dummy", buffer, error);
    if (open)
      log::warning("No sound device could be opened (" + first_error +
                   "); the game plays without sound");
  }
  if (!open) {
    log::warning("Audio is off: " + error);
    return;
  }
  impl_->open = true;
  impl_->driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  Mix_AllocateChannels(0);
  Mix_SetPostMix(&Impl::post_mix, impl_.get());
  claim_current();
}

MixerAudioSystem::~MixerAudioSystem() {
  if (!impl_->open) return;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

bool MixerAudioSystem::has_device() const { return impl_->open; }

const std::string& MixerAudioSystem::driver() const { return impl_->driver; }

int MixerAudioSystem::channels_in_use() const { return impl_->in_use; }

void MixerAudioSystem::set_group_volume(AudioGroup group, float volume) {
  impl_->group_volumes[static_cast<int>(group)] = unit_volume(volume);
  if (!impl_->open) return;
  for (std::size_t c = 0; c < impl_->slots.size(); ++c) {
    const ChannelSlot& slot = impl_->slots[c];
    if (slot.in_use && slot.group == group) set_volume(static_cast<int>(c), slot.volume);
  }
}

float MixerAudioSystem::group_volume(AudioGroup group) const { return impl_->group_volumes[static_cast<int>(group)]; }

void MixerAudioSystem::set_master_volume(float volume) {
  impl_->master.store(unit_volume(volume), std::memory_order_relaxed);
}
float MixerAudioSystem::master_volume() const { return impl_->master.load(std::memory_order_relaxed); }

void MixerAudioSystem::capture_mix(bool on) {
  if (on) {
    std::lock_guard lock(impl_->capture_mutex);
    impl_->capture.clear();
    impl_->capture_limit = static_cast<std::size_t>(kMaxCaptureSeconds * AudioClip::kSampleRate) *
                           AudioClip::kChannels;
    impl_->capture.reserve(impl_->capture_limit);  // the mixer thread never allocates
  }
  impl_->capturing.store(on, std::memory_order_release);
}

std::vector<float> MixerAudioSystem::captured() const {
  std::lock_guard lock(impl_->capture_mutex);
  return impl_->capture;
}

std::size_t MixerAudioSystem::captured_frames() const {
  std::lock_guard lock(impl_->capture_mutex);
  return impl_->capture.size() / AudioClip::kChannels;
}

bool MixerAudioSystem::wait_for_captured(std::size_t frames, double timeout_seconds) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (captured_frames() < frames) {
    if (!impl_->open || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int MixerAudioSystem::acquire_channel() {
  if (!impl_->open) return -1;
  int channel;
  if (!impl_->free_slots.empty()) {
    channel = impl_->free_slots.back();
    impl_->free_slots.pop_back();
  } else {
    channel = static_cast<int>(impl_->slots.size());
    impl_->slots.emplace_back();
    if (impl_->allocated <= channel) impl_->allocated = Mix_AllocateChannels(channel + 1);
  }
  impl_->slots[static_cast<std::size_t>(channel)].in_use = true;
  ++impl_->in_use;
  return channel;
}

void MixerAudioSystem::release_channel(int channel) {
  if (!impl_->valid(channel)) return;
  ChannelSlot& slot = impl_->slots[static_cast<std::size_t>(channel)];
  if (!slot.in_use) return;
  Mix_HaltChannel(channel);
  slot.in_use = false;
  --impl_->in_use;
  impl_->free_slots.push_back(channel);
}

void MixerAudioSystem::start(int channel, const AudioClip& clip, float volume, bool loop, AudioGroup group) {
  if (!impl_->valid(channel) || clip.empty()) return;
  ChannelSlot& slot = impl_->slots[static_cast<std::size_t>(channel)];
  // Halting first also drops the channel's effects, so the counter is registered afresh and
  // counts from the first frame of this play.
  Mix_HaltChannel(channel);
  slot.chunk.allocated = 0;  // the clip owns the samples
  slot.chunk.abuf = reinterpret_cast<Uint8*>(const_cast<float*>(clip.samples().data()));
  slot.chunk.alen = static_cast<Uint32>(clip.frames() * kBytesPerFrame);
  slot.chunk.volume = MIX_MAX_VOLUME;
  slot.bytes.store(0, std::memory_order_relaxed);
  Mix_RegisterEffect(channel, &Impl::count_frames, nullptr, &slot);
  Mix_RegisterEffect(channel, &Impl::pan, nullptr, &slot);
  slot.group = group;
  set_volume(channel, volume);
  if (Mix_PlayChannel(channel, &slot.chunk, loop ? -1 : 0) < 0)
    log::error("AudioClip '" + clip.name() + "' could not be played: " + Mix_GetError());
}

void MixerAudioSystem::halt(int channel) {
  if (impl_->valid(channel)) Mix_HaltChannel(channel);
}

void MixerAudioSystem::pause(int channel) {
  if (impl_->valid(channel)) Mix_Pause(channel);
}

void MixerAudioSystem::resume(int channel) {
  if (impl_->valid(channel)) Mix_Resume(channel);
}

void MixerAudioSystem::set_volume(int channel, float volume) {
  if (!impl_->valid(channel)) return;
  ChannelSlot& slot = impl_->slots[static_cast<std::size_t>(channel)];
  slot.volume = volume;
  const float v = volume * impl_->group_volumes[static_cast<int>(slot.group)];
  Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void MixerAudioSystem::set_pan(int channel, float left, float right) {
  if (!impl_->valid(channel)) return;
  ChannelSlot& slot = impl_->slots[static_cast<std::size_t>(channel)];
  slot.left.store(std::clamp(left, 0.0f, 1.0f), std::memory_order_relaxed);
  slot.right.store(std::clamp(right, 0.0f, 1.0f), std::memory_order_relaxed);
}

bool MixerAudioSystem::channel_busy(int channel) const {
  return impl_->valid(channel) && Mix_Playing(channel) != 0;
}

std::int64_t MixerAudioSystem::frames_mixed(int channel) const {
  if (!impl_->valid(channel)) return 0;
  return impl_->slots[static_cast<std::size_t>(channel)].bytes.load(std::memory_order_relaxed) /
         kBytesPerFrame;
}

}  // namespace pb
