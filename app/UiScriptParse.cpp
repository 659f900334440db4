// Reading a UI script: lines into words, words into steps through the verb table.
#include <sstream>

#include "app/UiScript.h"
#include "app/UiScriptVerbs.h"
#include "platform/services/Files.h"

namespace app {
namespace {

// Splits a line into words and "quoted strings" (\" and \\ escape inside quotes).
bool tokenize(std::string_view line, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
  // Both lists are reused from line to line, so they are emptied first. They grow together, one
  // flag for one word; a blank line leaves them empty and still counts as success.
  out.clear();
  quoted.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        // Other backslashes stay in the text: "a\b" keeps its backslash. The size check comes
        // before line[i] is read, for a backslash that ends the line.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
      // An empty pair of quotes is still a word, so a value can be checked for being empty.
      out.push_back(word);
      quoted.push_back(true);
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    out.push_back(word);
    quoted.push_back(false);
  }
  return true;
}

// The line up to a '#' outside quotes, which starts a comment.
std::string without_comment(const std::string& raw) {
  bool in_quotes = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The character after a backslash is skipped, so in "a \" # b" the escaped quote does not end
    // the text and the '#' stays.
    if (raw[i] == '\\' && in_quotes) {
      ++i;
    } else if (raw[i] == '"') {
      in_quotes = !in_quotes;
    } else if (raw[i] == '#' && !in_quotes) {
      return raw.substr(0, i);
    }
  }
  return raw;
}

}  // namespace

// Stops at the first bad line and returns nothing, with `error` as path:line: reason. Text without
// steps gives an empty script, not an error.
std::optional<Script> parse_script(std::string_view text, const std::string& path, std::string& error) {
  Script script;
  script.path = path;
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  std::vector<std::string> words;
  std::vector<bool> quoted;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so it matches the line number in an
    // editor.
    ++number;
    // getline cuts at '\n' only; the '\r' of a Windows line ending would otherwise become part of
    // the last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = without_comment(raw);
    auto bad = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    std::string why;
    if (!tokenize(line, words, quoted, why)) return bad(why);
    if (words.empty()) continue;
    const script::Verb* verb = script::find_verb(words[0]);
    if (!verb) return bad("unknown step '" + words[0] + "'; the steps are " + script::verb_names());
    ScriptStep s;
    // Set before the verb's parser runs, because that parser may change it, as click does for a
    // caption.
    s.kind = verb->kind;
    s.line = number;
    // There is at least one word here, so a character that is not blank is sure to be found.
    s.text = line.substr(line.find_first_not_of(" \t"));
    while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\t')) s.text.pop_back();
    if (!verb->parse(script::Words{words, quoted}, s, why)) return bad(why.empty() ? std::string(verb->usage) : why);
    script.steps.push_back(std::move(s));
  }
  return script;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
  std::string why;
  auto text = pb::files().read_all(path, 1 << 20, why);
  if (!text) {
    // Only read errors get the path here; parse_script puts it into its own.
    error = path + ": " + why;
    return std::nullopt;
  }
  return parse_script(*text, path, error);
}

}  // namespace app
