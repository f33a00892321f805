#pragma once
// A folder of this process for harnesses whose reader takes a path: emptied before every input.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

namespace fuzz {

std::filesystem::path fresh_scratch(std::string_view harness);
void write_file(const std::filesystem::path& path, Bytes bytes);
// Every path under root, relative to it, sorted.
std::vector<std::string> listing(const std::filesystem::path& root);

}  // namespace fuzz
