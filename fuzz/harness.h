#pragma once
// Fuzz harnesses: one function per reader of outside bytes. Each feeds the bytes to the real reader
// the way the game does and checks what must hold whatever the bytes are; a broken property aborts,
// so libFuzzer (and the replay test) report it like a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;
using Harness = void (*)(Bytes);

struct Entry {
  std::string_view name;
  Harness run;
};
// Every harness, by the name scripts/fuzz, the fuzz_<name> programs and the fixtures use.
std::span<const Entry> harnesses();
Harness find(std::string_view name);

// Aborts with the text: the harnesses' way of reporting a broken property.
[[noreturn]] void broken(std::string_view what);

// Quiet logging and a scratch folder of this process, made once.
void prepare();
std::string_view text_of(Bytes bytes);

void wav(Bytes);
void ogg(Bytes);
void ogg_stb(Bytes);
void ogg_stream(Bytes);
void pcm(Bytes);
void png(Bytes);
void png_stb(Bytes);
void png_rows(Bytes);
void dense_layout(Bytes);
void ini(Bytes);
void scene_layout(Bytes);
void remote_config(Bytes);
void notifications(Bytes);
void config_bin(Bytes);
void skeleton_json(Bytes);
void atlas(Bytes);
void curves(Bytes);
void protected_map(Bytes);
void zip(Bytes);
void zip_own(Bytes);
void script(Bytes);
void command_line(Bytes);

}  // namespace fuzz
