/*
 * Checks one recipe entry of letter grids and turns it into the text of a JSON file. The palette
 * letters are resolved to packed colour numbers first, then every picture starts as a grid of the
 * fill colour, and the listed pictures replace theirs by id. Any mistake throws a RecipeError that
 * names the recipe file and, once known, the output path and picture.
 */
#include "tools/art/pixel_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/art/colour.h"
#include "tools/art/recipe.h"

namespace art {

namespace {
// Rounds each channel to 0..255 and drops the alpha. Red 1, green 0.5 and blue 0 become 255 + 128
// * 256 = 33023.
int packed(const Rgba& c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}
}  // namespace

TextJob make_pixel_pictures(const json& entry, const std::string& file) {
  std::string where = file + ": pixel_pictures";
  if (!entry.is_object()) throw RecipeError(where + ": every entry must be an object");
  TextJob job;
  job.recipe = file;
  job.out = entry.value("out", "");
  if (job.out.empty() || !safe_relative_path(job.out)) throw RecipeError(where + ": bad \"out\" path");
  where += " " + job.out;
  // A missing "count" becomes 0 and is refused by the next check, whereas a missing "size" means
  // 10.
  const int count = entry.value("count", 0), size = entry.value("size", 10);
  if (count < 1 || count > 1000 || size < 1 || size > 100)
    throw RecipeError(where + ": bad \"count\" or \"size\"");

  auto colour_of = [&](const std::string& text) {
    auto c = parse_colour(text);
    if (!c) throw RecipeError(where + ": \"" + text + "\" is not a colour");
    return packed(*c);
  };
  const int fill = colour_of(entry.value("fill", "white"));
  std::map<char, int> palette;
  if (!entry.contains("palette") || !entry["palette"].is_object())
    throw RecipeError(where + ": \"palette\" must be an object");
  for (auto& [k, v] : entry["palette"].items()) {
    // Length is counted in bytes, so a letter outside ASCII, which takes several in UTF-8, is
    // refused as a key.
    if (k.size() != 1 || !v.is_string())
      throw RecipeError(where + ": palette keys are single letters naming colours");
    palette[k[0]] = colour_of(v.get<std::string>());
  }

  json grid = json::array();
  for (int r = 0; r < size; ++r) grid.push_back(json(std::vector<int>(static_cast<size_t>(size), fill)));
  json pictures = json::array();
  for (int i = 0; i < count; ++i) pictures.push_back(grid);
  std::set<int> seen;
  for (const auto& p : entry.value("pictures", json::array())) {
    const int id = p.value("id", -1);
    const std::string at = where + ": picture " + std::to_string(id);
    // The id is used as an index below, so it must lie in 0..count-1; the insert fails when the id
    // was seen before.
    if (id < 0 || id >= count || !seen.insert(id).second) throw RecipeError(at + ": bad or repeated id");
    const json rows = p.value("rows", json::array());
    if (!rows.is_array() || static_cast<int>(rows.size()) != size)
      throw RecipeError(at + ": needs " + std::to_string(size) + " rows");
    json out = json::array();
    for (const auto& row : rows) {
      if (!row.is_string() || static_cast<int>(row.get<std::string>().size()) != size)
        throw RecipeError(at + ": every row is " + std::to_string(size) + " letters");
      json cells = json::array();
      for (char ch : row.get<std::string>()) {
        auto it = palette.find(ch);
        if (it == palette.end())
          throw RecipeError(at + ": letter '" + std::string(1, ch) + "' is not in the palette");
        cells.push_back(it->second);
      }
      out.push_back(std::move(cells));
    }
    // A picture's place in the list is its id, whatever order the recipe lists them in.
    pictures[static_cast<size_t>(id)] = std::move(out);
  }
  // dump() without an indent puts everything on one line.
  job.text = pictures.dump() + "\n";
  return job;
}

}  // namespace art
