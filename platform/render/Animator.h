#pragma once
// Named float parameters that drive an object's animation ("running" for a bot's legs). Game code
// sets them; the renderer reads them. Storage is inline: setting a parameter never allocates.
#include <array>
#include <cstring>
#include <string_view>

#include "platform/core/Component.h"

namespace pb {

class Animator : public Component {
 public:
  static constexpr std::size_t kMaxParameters = 8;
  static constexpr std::size_t kMaxNameLength = 23;

  /// Sets a parameter, adding it if new. Names longer than kMaxNameLength, or a ninth name, are
  /// ignored.
  void set_float(std::string_view name, float value) {
    if (Parameter* p = find(name)) {
      p->value = value;
      return;
    }
    if (count_ == kMaxParameters || name.size() > kMaxNameLength) return;
    Parameter& p = parameters_[count_++];
    std::memcpy(p.name, name.data(), name.size());
    p.name[name.size()] = '\0';
    p.value = value;
  }
  /// The parameter's value, or 0 when it was never set.
  float get_float(std::string_view name) const {
    const Parameter* p = const_cast<Animator*>(this)->find(name);
    return p ? p->value : 0.0f;
  }

 private:
  struct Parameter {
    char name[kMaxNameLength + 1] = {};
    float value = 0.0f;
  };
  Parameter* find(std::string_view name) {
    for (std::size_t i = 0; i < count_; ++i)
      if (name == parameters_[i].name) return &parameters_[i];
    return nullptr;
  }
  std::array<Parameter, kMaxParameters> parameters_{};
  std::size_t count_ = 0;
};

}  // namespace pb
