// Runs the recipes: draws what changed (in parallel), reuses the cache for the rest, writes the tree,
// the manifest and the contact sheets.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace art {

struct Options {
  std::filesystem::path recipes;   // data/art
  std::filesystem::path out;       // the run-time tree (build/data)
  std::filesystem::path cache;     // per-recipe-hash cache; empty = no cache
  std::filesystem::path sheets;    // where contact sheets go; empty = none
  int jobs = 0;                    // worker threads; 0 = hardware concurrency
};

struct Report {
  int drawn = 0;        // images and skeletons drawn anew
  int cached = 0;       // taken from the cache
  int files_written = 0;  // output files whose bytes changed
  int files_removed = 0;  // stale outputs of recipes that are gone
  std::size_t bytes = 0;  // size of every output file
};

// Throws RecipeError (bad recipe) or std::runtime_error (I/O) with a message naming the recipe.
Report generate(const Options& options);

// FNV-1a 64 of some bytes, as 16 hex digits.
std::string hash_hex(const std::string& bytes);

}  // namespace art
