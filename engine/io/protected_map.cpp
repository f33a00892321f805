/*
 * Turns a JSON map into an encrypted, tagged run of bytes for the save area and back. save() dumps
 * the map and seal() lays out magic, nonce, encrypted text and tag; load() goes the other way
 * through open(), which checks the tag before it decrypts anything. Both directions need the same
 * key, handed to the constructor; store_key() finds or makes one. Damaged content comes back from
 * load() as nullopt with a log line.
 */
#include "engine/io/protected_map.h"

#include <cstring>
#include <random>

#include "engine/io/ini.h"
#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/sha256.h"

namespace eng {
namespace {

constexpr char kMagic[4] = {'D', 'P', 'M', '1'};
constexpr size_t kNonce = 16;
constexpr size_t kTag = 32;

using Bytes = std::vector<std::uint8_t>;

Bytes hmac(const Bytes& key, const Bytes& message) {
  const Digest256 tag = hmac_sha256(key, message);
  return Bytes(tag.begin(), tag.end());
}

Bytes random_bytes(size_t n) {
  std::random_device rd;
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rd());
  return out;
}

// Keystream block i = HMAC(key, "enc" | nonce | i); separate labels keep encryption and tag apart.
void apply_keystream(const Bytes& key, const Bytes& nonce, std::uint8_t* data, size_t size) {
  // A text of 70 bytes takes blocks 0, 1 and 2, the last giving only 6 bytes; an empty one takes
  // none. XOR undoes itself, so the same call encrypts and decrypts.
  for (size_t block = 0; block * kTag < size; ++block) {
    Bytes msg{'e', 'n', 'c'};
    msg.insert(msg.end(), nonce.begin(), nonce.end());
    // The counter goes in as four bytes, highest first: block 258 adds 0, 0, 1, 2. With another
    // order, existing files would still pass the tag check but decrypt to garbage.
    for (int s = 24; s >= 0; s -= 8) msg.push_back(static_cast<std::uint8_t>(block >> s));
    const Bytes ks = hmac(key, msg);
    for (size_t i = 0; i < kTag && block * kTag + i < size; ++i) data[block * kTag + i] ^= ks[i];
  }
}

// seal() and open() must pass the same range: all that stands before the tag, magic and nonce
// included.
Bytes tag_of(const Bytes& key, const std::uint8_t* body, size_t size) {
  Bytes msg{'t', 'a', 'g'};
  msg.insert(msg.end(), body, body + size);
  return hmac(key, msg);
}

}  // namespace

ProtectedMap::ProtectedMap(const Files& files, Bytes key) : files_(files), key_(std::move(key)) {}

namespace {
constexpr const char* kKeyFile = "store.key";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Line ends and spaces are cut from the end because store_key() writes the key with a newline.
// Exactly 64 digits must remain, for 32 bytes; "1f" gives 1 * 16 + 15 = 31.
std::optional<Bytes> key_from_hex(std::string_view hex) {
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.remove_suffix(1);
  if (hex.size() != 64) return std::nullopt;
  Bytes key;
  for (size_t i = 0; i < 64; i += 2) {
    const int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return key;
}

std::string hex_of(const Bytes& key) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (auto b : key) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}
}  // namespace

// Sources are tried in order: store.key, device.ini, then fresh random bytes. Text that is not a
// valid key counts as absent, and a key from the second or third source is written to store.key.
Bytes ProtectedMap::store_key(const Files& files) {
  // The key has a file of its own: a damaged or rewritten settings file must not take it along, or
  // every protected map would read as missing.
  if (files.exists_in_save(kKeyFile))
    if (auto text = files.read_text(kKeyFile))
      if (auto key = key_from_hex(*text)) return *key;
  // Earlier installations kept it in device.ini: moved, so that their maps stay readable.
  auto key = key_from_hex(IniFile(files, "device.ini").read_text("store", "key", ""));
  if (!key) key = random_bytes(32);
  if (!files.write_text(kKeyFile, hex_of(*key) + "\n"))
    log_line("protected map: the store key could not be saved; maps will not survive this run");
  return *key;
}

Bytes ProtectedMap::seal(const std::string& plain, const Bytes& nonce) const {
  Bytes out(kMagic, kMagic + 4);
  out.insert(out.end(), nonce.begin(), nonce.end());
  const size_t body = out.size();
  out.insert(out.end(), plain.begin(), plain.end());
  apply_keystream(key_, nonce, out.data() + body, plain.size());
  // The tag is taken over the encrypted bytes, so the keystream has to be applied first.
  const Bytes tag = tag_of(key_, out.data(), out.size());
  out.insert(out.end(), tag.begin(), tag.end());
  return out;
}

std::optional<std::string> ProtectedMap::open(const Bytes& sealed) const {
  // The shortest accepted input is 4 + 16 + 32 = 52 bytes, an empty text. The size test must come
  // first: it keeps the subtraction below from wrapping.
  if (sealed.size() < 4 + kNonce + kTag || std::memcmp(sealed.data(), kMagic, 4) != 0) return std::nullopt;
  const size_t signed_size = sealed.size() - kTag;
  const Bytes want = tag_of(key_, sealed.data(), signed_size);
  // Constant-time compare: no early exit on the first differing byte.
  std::uint8_t diff = 0;
  for (size_t i = 0; i < kTag; ++i) diff |= want[i] ^ sealed[signed_size + i];
  if (diff != 0) return std::nullopt;
  const Bytes nonce(sealed.begin() + 4, sealed.begin() + 4 + kNonce);
  std::string plain(sealed.begin() + 4 + kNonce, sealed.begin() + static_cast<long>(signed_size));
  apply_keystream(key_, nonce, reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
  return plain;
}

bool ProtectedMap::save(std::string_view game_path, const nlohmann::json& map) const {
  if (!map.is_object()) {
    log_line("protected map \"" + std::string(game_path) + "\": only maps are stored");
    return false;
  }
  // A nonce used twice would repeat the keystream, and XORing the two files would then cancel it
  // out.
  return files_.write_bytes(game_path, seal(map.dump(), random_bytes(kNonce)));
}

std::optional<nlohmann::json> ProtectedMap::load(std::string_view game_path) const {
  // Only the save area: a map in the read-only tree was not written by this installation.
  if (!files_.exists_in_save(game_path)) return std::nullopt;
  auto bytes = files_.read_bytes(game_path);
  if (!bytes) return std::nullopt;
  auto plain = open(*bytes);
  if (!plain) {
    log_line("protected map \"" + std::string(game_path) + "\" is damaged or was changed; starting afresh");
    return std::nullopt;
  }
  // Text nested too deeply is not parsed at all; the discarded value sends it down the same exit
  // as a syntax error.
  auto doc = json_in::too_deep(*plain) ? nlohmann::json(nlohmann::json::value_t::discarded)
                                        : nlohmann::json::parse(*plain, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log_line("protected map \"" + std::string(game_path) + "\" holds no map; starting afresh");
    return std::nullopt;
  }
  return doc;
}

}  // namespace eng
