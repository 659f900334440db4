// Start-up cost of the game's sounds: synthesising every clip of the kit's and the match's banks.
#include <benchmark/benchmark.h>

#include "kit/SoundBank.h"
#include "scenes/GameSounds.h"

namespace {

void BM_SynthesiseSoundBank(benchmark::State& state) {
  double seconds_of_audio = 0.0;
  for (auto _ : state) {
    kit::SoundBank bank = kit::SoundBank::Synthesise();
    scenes::GameSounds match = scenes::GameSounds::Synthesise();
    benchmark::DoNotOptimize(bank);
    benchmark::DoNotOptimize(match);
    seconds_of_audio = 0.0;
    for (const auto& clip : bank.all()) seconds_of_audio += clip->length();
    for (const auto& clip : match.all()) seconds_of_audio += clip->length();
  }
  state.counters["audio_seconds"] = seconds_of_audio;
}
BENCHMARK(BM_SynthesiseSoundBank)->Unit(benchmark::kMillisecond);

}  // namespace
