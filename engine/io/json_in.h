#pragma once
// JSON that comes from outside the program (the save area, downloads, packs, scripts, the platform):
// parsed without exceptions, refused when nested deeper than any document of ours, and read field by
// field with type checks, so that a wrong type is a missing value and a log line, never a crash.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::json_in {

// Deeper than any layout, skeleton or schedule we write, shallow enough for every recursive walk.
inline constexpr int kMaxDepth = 256;

// True when arrays and objects in `text` nest deeper than `max_depth` (strings are skipped).
bool too_deep(std::string_view text, int max_depth = kMaxDepth);
// The document, or nullopt (and a log line naming `what`) when it is not JSON or nests too deep.
std::optional<nlohmann::json> parse(std::string_view text, std::string_view what, int max_depth = kMaxDepth);

// A field of an object: the fallback when the object or the field is missing, and also (with a log
// line naming `what`) when the field has another type.
std::string text(const nlohmann::json& object, std::string_view key, std::string_view what,
                 std::string fallback = "");
double number(const nlohmann::json& object, std::string_view key, std::string_view what, double fallback);
bool flag(const nlohmann::json& object, std::string_view key, std::string_view what, bool fallback);
// The field when it is an object / an array, else null (with a log line when it is present).
const nlohmann::json& object(const nlohmann::json& object, std::string_view key, std::string_view what);
const nlohmann::json& array(const nlohmann::json& object, std::string_view key, std::string_view what);

}  // namespace eng::json_in
