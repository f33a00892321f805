/*
 * Keeps one constant table of harness names and functions, which both listing and lookup read,
 * beside the helpers the harnesses share for quieting the log, reading bytes as text and aborting.
 */
#include "fuzz/harness.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/log.h"

namespace fuzz {
namespace {
// The count must match the rows: a row too many fails to compile, a row too few leaves an entry
// with an empty name and a null run.
constexpr std::array<Entry, 22> kAll{{
    {"wav", wav},
    {"ogg", ogg},
    {"ogg_stb", ogg_stb},
    {"ogg_stream", ogg_stream},
    {"pcm", pcm},
    {"png", png},
    {"png_stb", png_stb},
    {"png_rows", png_rows},
    {"dense_layout", dense_layout},
    {"ini", ini},
    {"scene_layout", scene_layout},
    {"remote_config", remote_config},
    {"notifications", notifications},
    {"config_bin", config_bin},
    {"skeleton_json", skeleton_json},
    {"atlas", atlas},
    {"curves", curves},
    {"protected_map", protected_map},
    {"zip", zip},
    {"zip_own", zip_own},
    {"script", script},
    {"command_line", command_line},
}};
}  // namespace

std::span<const Entry> harnesses() { return kAll; }

Harness find(std::string_view name) {
  for (const auto& e : kAll)
    if (e.name == name) return e.run;
  return nullptr;
}

void broken(std::string_view what) {
  std::fprintf(stderr, "fuzz: broken property: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void prepare() {
  // The static's initializer runs on the first call only, so harnesses can call this for every
  // input.
  static const bool once = [] {
    eng::set_log_to_stderr(false);
    return true;
  }();
  (void)once;
}

// The view borrows the input's bytes, so it must not outlive them.
std::string_view text_of(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace fuzz
