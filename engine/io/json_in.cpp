/*
 * Checks nesting on the raw text, parses it without exceptions, then reads typed fields through
 * one lookup, field(). That lookup returns a reference either into the caller's object or to one
 * shared null, so the readers can be chained: a missing outer object reads as null, and looking
 * inside null quietly gives null or the fallback.
 */
#include "engine/io/json_in.h"

#include "engine/io/log.h"

namespace eng::json_in {
namespace {
// Static, since field() hands out a reference that has to outlive the call.
const nlohmann::json& null_value() {
  static const nlohmann::json null;
  return null;
}

// The field, or null when there is none; a field of the wrong type is logged and read as none.
template <class Check>
const nlohmann::json& field(const nlohmann::json& object, std::string_view key, std::string_view what,
                            const char* want, Check&& ok) {
  if (!object.is_object()) return null_value();
  auto it = object.find(key);
  if (it == object.end()) return null_value();
  if (!ok(*it)) {
    log_line(std::string(what) + ": \"" + std::string(key) + "\" is " + it->type_name() + ", not " + want +
             "; ignored");
    return null_value();
  }
  return *it;
}
}  // namespace

// One pass with a counter and no recursion, so deep text costs no stack here. With max_depth 2,
// [["["]] passes, as the quoted bracket is skipped, and [[[]]] fails at the third bracket. Bracket
// kinds are not matched; the parser does that.
bool too_deep(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<nlohmann::json> parse(std::string_view text, std::string_view what, int max_depth) {
  if (too_deep(text, max_depth)) {
    log_line(std::string(what) + ": nested deeper than " + std::to_string(max_depth) + " levels; ignored");
    return std::nullopt;
  }
  // The false turns exceptions off, so bad text comes back as a discarded value, which is tested
  // next and does not leave this function.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    log_line(std::string(what) + ": not valid JSON; ignored");
    return std::nullopt;
  }
  return doc;
}

std::string text(const nlohmann::json& object, std::string_view key, std::string_view what, std::string fallback) {
  const auto& v = field(object, key, what, "text", [](const nlohmann::json& j) { return j.is_string(); });
  return v.is_string() ? v.get<std::string>() : fallback;
}

double number(const nlohmann::json& object, std::string_view key, std::string_view what, double fallback) {
  const auto& v = field(object, key, what, "a number", [](const nlohmann::json& j) { return j.is_number(); });
  return v.is_number() ? v.get<double>() : fallback;
}

bool flag(const nlohmann::json& object, std::string_view key, std::string_view what, bool fallback) {
  const auto& v = field(object, key, what, "true or false", [](const nlohmann::json& j) { return j.is_boolean(); });
  return v.is_boolean() ? v.get<bool>() : fallback;
}

// The result may refer into the argument, so the argument must outlive it.
const nlohmann::json& object(const nlohmann::json& object, std::string_view key, std::string_view what) {
  return field(object, key, what, "an object", [](const nlohmann::json& j) { return j.is_object(); });
}

const nlohmann::json& array(const nlohmann::json& object, std::string_view key, std::string_view what) {
  return field(object, key, what, "an array", [](const nlohmann::json& j) { return j.is_array(); });
}

}  // namespace eng::json_in
