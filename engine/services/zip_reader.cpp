// The archive reader of the web build (which has no libzip), kept to libzip's rules with ZIP_CHECKCONS:
// the end record must close the file, the central directory must end where it begins, and every local
// header must agree with its directory entry. Entries are stored or deflated (deflate is decoded with
// Debian's header-only stb_image); each checksum is checked once the entry has been read through.
#include <stb/stb_image.h>

#include <array>
#include <climits>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/services/zip_archive.h"

namespace eng::services {
namespace {

constexpr uint64_t kMaxArchiveBytes = 1ull << 30;
// Signatures as u32 reads them, lowest byte first: the file bytes 50 4B 05 06 give 0x06054b50.
constexpr uint32_t kEndRecord = 0x06054b50, kZip64End = 0x06064b50, kZip64Locator = 0x07064b50;
constexpr uint32_t kCentral = 0x02014b50, kLocal = 0x04034b50;
constexpr uint16_t kFlagEncrypted = 1, kFlagDescriptor = 8, kFlagUtf8 = 0x800;

// Builds little-endian values byte by byte, so p needs no alignment and the host's byte order does
// not matter. Callers first check that the bytes lie inside the buffer. Bytes 34 12 give 0x1234.
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
  return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16;
}
uint64_t u64(const uint8_t* p) {
  return u32(p) | static_cast<uint64_t>(u32(p + 4)) << 32;
}

// Entry i is the byte i taken through eight shift steps, so crc_update needs one lookup per byte.
// The table is built on the first call.
const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// Inverting on entry and again on return lets calls be chained: pass the result for one chunk as
// crc for the next, starting with 0, and the outcome equals a single pass.
uint32_t crc_update(uint32_t crc, const uint8_t* p, size_t n) {
  const auto& t = crc_table();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Code page 437, the encoding of names that are not marked or valid UTF-8.
constexpr char16_t kCp437High[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,   0xEE,
    0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,   0xFF,   0xD6,
    0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,   0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,
    0xBA,   0xBF,   0x2310, 0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1,  0xDF,   0x393,  0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,
    0x3A6,  0x398,  0x3A9,  0x3B4,  0x221E, 0x3C6,  0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320,
    0x2321, 0xF7,   0x2248, 0xB0,   0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0};

// The lead byte says how many bytes of the form 10xxxxxx must follow: 0xC3 asks for one, 0xE2 for
// two, 0xF0 for three. A stray continuation byte gives -1 and fails.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string fails here, before the loop below could index
    // past it: 0xE2 at index 0 of a two-byte string gives 0 + 2 >= 2.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Bytes below 0x80 keep their value; the rest go through the table, which holds nothing above
// 0xFFFF, so three UTF-8 bytes are enough. Byte 0x80 becomes 0xC7, written as C3 87, and 0xB0
// becomes 0x2591, written as E2 96 91.
std::string from_cp437(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t c = b < 0x80 ? b : kCp437High[b - 0x80];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One record of the central directory. read_zip64 replaces its zip64 markers and check_local fills
// in data. name is what callers see; raw_name keeps the stored bytes, because the local header is
// compared with those.
struct DirEntry {
  std::string name, raw_name;
  uint16_t flags = 0, method = 0, version_needed = 0, time = 0, date = 0;
  uint32_t crc = 0, attributes = 0;
  uint8_t opsys = 0;
  uint64_t packed = 0, size = 0, local = 0;
  uint64_t data = 0;  // where the entry's bytes begin, past its local header
};

// Serves an entry from memory, either from unpacked bytes it owns or from a view into the
// archive's buffer. A view only borrows, so the OwnArchive must outlive the reader.
class OwnEntry final : public ZipEntryReader {
 public:
  OwnEntry(std::vector<uint8_t> unpacked, uint32_t crc) : bytes_(std::move(unpacked)), crc_(crc) {}
  OwnEntry(const uint8_t* data, size_t size, uint32_t crc) : view_(data), view_size_(size), crc_(crc) {}

  int64_t read(char* out, size_t n, std::string& why) override {
    const uint8_t* src = view_ ? view_ : bytes_.data();
    const size_t size = view_ ? view_size_ : bytes_.size();
    const size_t take = std::min(n, size - pos_);
    if (take == 0) {
      // A mismatch shows only after the last bytes have gone out, so a caller must read on until 0
      // before relying on the data. An empty entry passes only with a stored checksum of 0.
      if (!checked_ && seen_ != crc_) {
        why = "CRC error";
        return -1;
      }
      checked_ = true;
      return 0;
    }
    std::copy(src + pos_, src + pos_ + take, out);
    seen_ = crc_update(seen_, src + pos_, take);
    pos_ += take;
    return static_cast<int64_t>(take);
  }

 private:
  std::vector<uint8_t> bytes_;
  const uint8_t* view_ = nullptr;
  size_t view_size_ = 0;
  uint32_t crc_;
  uint32_t seen_ = 0;
  size_t pos_ = 0;
  bool checked_ = false;
};

// Holds the whole file in bytes_ and its directory in entries_. load has to succeed before the
// other methods are used; after that neither vector changes, so views into bytes_ stay valid while
// the archive lives.
class OwnArchive final : public ZipArchive {
 public:
  bool load(const std::filesystem::path& path, std::string& why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail(why, "cannot open the file");
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxArchiveBytes) return fail(why, "not a plausible size");
    bytes_.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), size)) return fail(why, "read error");
    return parse(why);
  }

  std::optional<uint64_t> entry_count() override { return entries_.size(); }

  std::optional<ZipEntryInfo> entry(uint64_t index) override {
    if (index >= entries_.size()) return std::nullopt;
    const DirEntry& e = entries_[index];
    ZipEntryInfo info;
    info.name = e.name;
    info.size = e.size;
    // Unix keeps the file type in the upper half of the external attributes.
    info.symlink = e.opsys == 3 && ((e.attributes >> 16) & 0170000) == 0120000;
    return info;
  }

  // Stored entries (method 0) are handed out as a view without copying. Deflated ones (method 8)
  // are unpacked whole before the reader is returned, so damaged deflate data fails here and not
  // in read.
  std::unique_ptr<ZipEntryReader> open(uint64_t index, std::string& why) override {
    if (index >= entries_.size()) {
      why = "Invalid argument";
      return nullptr;
    }
    const DirEntry& e = entries_[index];
    if (e.flags & kFlagEncrypted) {
      why = "No password provided";
      return nullptr;
    }
    const uint8_t* data = bytes_.data() + e.data;
    if (e.method == 0) return std::make_unique<OwnEntry>(data, static_cast<size_t>(e.packed), e.crc);
    if (e.method != 8) {
      why = "Compression method not supported";
      return nullptr;
    }
    // The decoder takes lengths as int, and size must stay below INT_MAX because the output buffer
    // is one byte longer.
    if (e.packed > INT_MAX || e.size >= INT_MAX) {
      why = "Compression method not supported";
      return nullptr;
    }
    // One byte more than declared, so that an entry that unpacks to more shows it.
    std::vector<uint8_t> out(static_cast<size_t>(e.size) + 1);
    const int got =
        stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
                                         reinterpret_cast<const char*>(data), static_cast<int>(e.packed));
    if (got < 0) {
      // Filling the buffer to its last byte means the entry holds more than it declares: hand over what
      // fits, and the extraction stops at the first byte past the declared size.
      const char* reason = stbi_failure_reason();
      // With 10 bytes declared, the buffer is handed over at its full 11, and copy_entry refuses
      // the entry as too long, not as damaged.
      if (reason && std::string_view(reason) == "output buffer limit")
        return std::make_unique<OwnEntry>(std::move(out), e.crc);
      why = "Zlib error: the compressed data is damaged";
      return nullptr;
    }
    out.resize(static_cast<size_t>(got));
    return std::make_unique<OwnEntry>(std::move(out), e.crc);
  }

 private:
  static bool fail(std::string& why, const char* what) {
    why = what;
    return false;
  }
  // Subtracting instead of adding keeps a huge offset or length taken from the file from wrapping
  // round.
  bool in_file(uint64_t at, uint64_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }

  bool parse(std::string& why) {
    const char* kNotZip = "Not a zip archive";
    const char* kIncons = "Zip archive inconsistent";
    if (bytes_.size() < 22) return fail(why, kNotZip);
    // The end record, with its comment running exactly to the end of the file.
    uint64_t end = UINT64_MAX;
    // The comment length is a 16-bit field, so the record starts at most 22 + 65535 bytes before
    // the end. In a file of 100000 bytes the search runs from 99978 down to 34443.
    const uint64_t lowest = bytes_.size() > 22 + 65535 ? bytes_.size() - 22 - 65535 : 0;
    for (uint64_t at = bytes_.size() - 22 + 1; at-- > lowest;) {
      if (u32(&bytes_[at]) == kEndRecord && at + 22 + u16(&bytes_[at + 20]) == bytes_.size()) {
        end = at;
        break;
      }
    }
    if (end == UINT64_MAX) return fail(why, kNotZip);
    const uint8_t* r = &bytes_[end];
    if (u16(r + 4) != 0 || u16(r + 6) != 0) return fail(why, "Multi-disk zip archives not supported");
    uint64_t count = u16(r + 10), count_here = u16(r + 8), cd_size = u32(r + 12), cd_offset = u32(r + 16);
    uint64_t cd_end = end;
    // A value of all ones means the true one is in the zip64 end record, found through the 20-byte
    // locator just before the end record. The directory must then end where the zip64 record
    // begins, so cd_end moves there.
    if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
      if (end < 20 || u32(&bytes_[end - 20]) != kZip64Locator) return fail(why, kIncons);
      const uint64_t at = u64(&bytes_[end - 20 + 8]);
      if (!in_file(at, 56) || u32(&bytes_[at]) != kZip64End) return fail(why, kIncons);
      const uint8_t* z = &bytes_[at];
      count_here = u64(z + 24);
      count = u64(z + 32);
      cd_size = u64(z + 40);
      cd_offset = u64(z + 48);
      cd_end = at;
    }
    if (count != count_here) return fail(why, "Multi-disk zip archives not supported");
    // Testing the offset first keeps the subtraction from wrapping. With the directory at 900 and
    // cd_end at 1000, cd_size has to be exactly 100.
    if (cd_offset > cd_end || cd_size != cd_end - cd_offset) return fail(why, kIncons);
    uint64_t at = cd_offset;
    for (uint64_t i = 0; i < count; ++i) {
      if (!in_file(at, 46) || u32(&bytes_[at]) != kCentral) return fail(why, kIncons);
      const uint8_t* c = &bytes_[at];
      DirEntry e;
      e.opsys = c[5];
      e.version_needed = u16(c + 6);
      e.flags = u16(c + 8);
      e.method = u16(c + 10);
      e.time = u16(c + 12);
      e.date = u16(c + 14);
      e.crc = u32(c + 16);
      e.packed = u32(c + 20);
      e.size = u32(c + 24);
      const uint16_t name_len = u16(c + 28), extra_len = u16(c + 30), comment_len = u16(c + 32);
      e.attributes = u32(c + 38);
      e.local = u32(c + 42);
      if (!in_file(at + 46, uint64_t{name_len} + extra_len + comment_len)) return fail(why, kIncons);
      std::string name(reinterpret_cast<const char*>(c + 46), name_len);
      e.name = (e.flags & kFlagUtf8) || valid_utf8(name) ? name : from_cp437(name);
      e.raw_name = std::move(name);
      // This has to come before check_local, which follows e.local and compares the sizes.
      if (!read_zip64(c + 46 + name_len, extra_len, e)) return fail(why, kIncons);
      if (!check_local(e)) return fail(why, kIncons);
      entries_.push_back(std::move(e));
      at += 46 + name_len + extra_len + comment_len;
    }
    if (at != cd_end) return fail(why, kIncons);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].data + entries_[i].packed > cd_offset) return fail(why, kIncons);
    return true;
  }

  // The 64-bit sizes and offset of the zip64 extra field, for the values marked as too large.
  static bool read_zip64(const uint8_t* extra, uint16_t len, DirEntry& e) {
    // Walks blocks of a 2-byte id, a 2-byte length and that many bytes. A block that runs past the
    // end fails.
    for (size_t at = 0; at + 4 <= len;) {
      const uint16_t id = u16(extra + at), size = u16(extra + at + 2);
      if (at + 4 + size > len) return false;
      if (id == 1) {
        const uint8_t* f = extra + at + 4;
        size_t pos = 0;
        auto take = [&](uint64_t& field) {
          // A value is present only for a field holding the marker, in the order size, packed,
          // local. If packed is not marked but the others are, bytes 0 to 7 give size and 8 to 15
          // give local.
          if (field != 0xFFFFFFFF) return true;
          if (pos + 8 > size) return false;
          field = u64(f + pos);
          pos += 8;
          return true;
        };
        if (!take(e.size) || !take(e.packed) || !take(e.local)) return false;
      }
      at += 4 + size;
    }
    return true;
  }

  // Confirms that the header at e.local describes the same entry, then sets e.data from that
  // header's own lengths, since its extra field may differ in length from the directory's. An
  // offset of 100, a name of 5 and an extra field of 10 put the data at 145.
  bool check_local(DirEntry& e) const {
    if (!in_file(e.local, 30) || u32(&bytes_[e.local]) != kLocal) return false;
    const uint8_t* l = &bytes_[e.local];
    const uint16_t name_len = u16(l + 26), extra_len = u16(l + 28);
    if (!in_file(e.local + 30, uint64_t{name_len} + extra_len)) return false;
    if (u16(l + 8) != e.method) return false;
    if (std::string(reinterpret_cast<const char*>(l + 30), name_len) != e.raw_name) return false;
    // With a descriptor the checksum and sizes may follow the data instead, so the local fields
    // are compared only without one.
    if (!(e.flags & kFlagDescriptor)) {
      DirEntry local = e;
      local.crc = u32(l + 14);
      local.packed = u32(l + 18);
      local.size = u32(l + 22);
      if (!read_zip64(l + 30 + name_len, extra_len, local)) return false;
      if (local.crc != e.crc || local.packed != e.packed || local.size != e.size) return false;
    }
    e.data = e.local + 30 + name_len + extra_len;
    return in_file(e.data, e.packed);
  }

  std::vector<uint8_t> bytes_;
  std::vector<DirEntry> entries_;
};

}  // namespace

std::unique_ptr<ZipArchive> open_own_zip(const std::filesystem::path& path, std::string& why) {
  auto z = std::make_unique<OwnArchive>();
  if (!z->load(path, why)) return nullptr;
  return z;
}

// In the web build reader has no effect, as open_libzip is not declared there.
std::unique_ptr<ZipArchive> open_zip_archive(const std::filesystem::path& path, ZipReader reader,
                                             std::string& why) {
#if !DINDOLO_WEB
  if (reader == ZipReader::libzip) return open_libzip(path, why);
#endif
  (void)reader;
  return open_own_zip(path, why);
}

}  // namespace eng::services
