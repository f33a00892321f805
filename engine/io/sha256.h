#pragma once
// SHA-256 and HMAC-SHA256 (FIPS 180-4, RFC 2104), for the protected map store. Our own, because the
// web build has no crypto library to link; tests check it against the desktop's GLib.
#include <array>
#include <cstdint>
#include <span>

namespace eng {

using Digest256 = std::array<std::uint8_t, 32>;

Digest256 sha256(std::span<const std::uint8_t> message);
Digest256 hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

}  // namespace eng
