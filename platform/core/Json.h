#pragma once
// Reading a JSON text without exceptions: every reader of a file or a text asks the same thing
// of the library and reports a failure in its own words.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace pb {

/// Parses `text` as one JSON value. On any failure of the library (bad syntax, a number too large
/// for a double, ...) returns nothing and sets `error` to the library's account of it (its what()).
std::optional<nlohmann::json> parse_json(std::string_view text, std::string& error);
/// The same, keeping the keys of objects in the order the text gives them.
std::optional<nlohmann::ordered_json> parse_ordered_json(std::string_view text, std::string& error);

}  // namespace pb
