// Any bytes as the kit settings asset: reading never throws or crashes, and what it accepts holds
// only values the screens can use (a finite fade length).
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "kit/Vesk_Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto settings = Vesk_Settings::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (settings) FUZZ_CHECK(std::isfinite(settings->fadeDuration), "a finite fade length");
  return 0;
}
