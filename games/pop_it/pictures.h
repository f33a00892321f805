#pragma once
// The board's pixel pictures: one JSON array on the first line of the picture file, indexed by picture
// id, each entry 10 rows of 10 colour numbers (red in bits 0-7). The file comes from outside the code,
// so every read is checked: a cell that is missing, of the wrong type or out of range is unreadable
// and the caller paints it a random colour.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

inline constexpr const char* kPopitPicturesPath = "asets/pop_it/popit_game_pictures.txt";
// More than this before the first line break is not a picture file.
inline constexpr std::size_t kPopitPicturesCap = 1 << 20;

class PopitPictures {
 public:
  // Parses the first line of `text`; a failure leaves every cell unreadable and says why in error().
  static PopitPictures parse(std::string_view text);
  // Reads the picture file of the art tree (at most the cap).
  static PopitPictures load();

  // The colour of row `row`, column `col` of picture `picture`, or nothing with the reason in *why.
  std::optional<int> cell(int picture, int row, int col, std::string* why = nullptr) const;
  bool parsed() const { return parsed_; }
  const std::string& error() const { return error_; }

 private:
  nlohmann::json doc_;
  bool parsed_ = false;
  std::string error_;
};
