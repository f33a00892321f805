// The protected map store signs with the engine's own HMAC-SHA256 (the web build has no crypto library):
// the published test vectors, and GLib's HMAC on random keys and messages of every awkward length.
#include "engine/io/sha256.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace eng {
namespace {

std::string hex(const Digest256& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : d) out += std::string{digits[b >> 4], digits[b & 15]};
  return out;
}

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(hex(sha256(bytes(""))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256(bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex(sha256(bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // RFC 4231, cases 1, 2 and 6 (a key longer than the block).
  EXPECT_EQ(hex(hmac_sha256(bytes(std::string(20, '\x0b')), bytes("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(hex(hmac_sha256(bytes("Jefe"), bytes("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(hex(hmac_sha256(bytes(std::string(131, '\xaa')),
                            bytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(Sha256, HmacAgreesWithGlib) {
  std::mt19937 rng(9);
  for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 1000u, 4097u}) {
    for (size_t key_len : {0u, 16u, 32u, 64u, 65u, 200u}) {
      std::vector<std::uint8_t> key(key_len), msg(len);
      for (auto& b : key) b = static_cast<std::uint8_t>(rng());
      for (auto& b : msg) b = static_cast<std::uint8_t>(rng());
      GHmac* h = g_hmac_new(G_CHECKSUM_SHA256, key.data(), key.size());
      g_hmac_update(h, msg.data(), static_cast<gssize>(msg.size()));
      Digest256 want;
      gsize n = want.size();
      g_hmac_get_digest(h, want.data(), &n);
      g_hmac_unref(h);
      ASSERT_EQ(hmac_sha256(key, msg), want) << len << " bytes, key " << key_len;
    }
  }
}

}  // namespace
}  // namespace eng
