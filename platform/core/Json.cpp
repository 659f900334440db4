/*
 * Both readers run one template and differ only in the JSON type they ask it to build.
 */
#include "platform/core/Json.h"

#include <nlohmann/json.hpp>

namespace pb {
namespace {

template <class Json>
std::optional<Json> parse(std::string_view text, std::string& error) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Success leaves `error` untouched, so callers must test the returned optional, not the
    // string.
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

std::optional<nlohmann::json> parse_json(std::string_view text, std::string& error) {
  return parse<nlohmann::json>(text, error);
}

std::optional<nlohmann::ordered_json> parse_ordered_json(std::string_view text, std::string& error) {
  return parse<nlohmann::ordered_json>(text, error);
}

}  // namespace pb
