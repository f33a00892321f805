#pragma once
// Ogg Vorbis decoding behind one interface, with two decoders: libvorbisfile on the desktop and the
// header-only stb_vorbis where that library is not available (the web build). Both are built on the
// desktop so that tests can run them over the same files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace eng::audio {

class VorbisStream {
 public:
  virtual ~VorbisStream() = default;
  virtual int channels() const = 0;
  virtual int rate() const = 0;
  // Frames in the whole stream at its own rate; 0 when it cannot be told.
  virtual int64_t frames() const = 0;
  // Up to max_frames interleaved frames; 0 at the end of the stream, -1 when the stream is corrupt.
  virtual long read(float* interleaved, long max_frames) = 0;
  // The next read starts at this frame (source rate); false when the stream cannot get there.
  virtual bool seek(int64_t frame) = 0;
};

enum class VorbisDecoder { vorbisfile, stb };

#if DINDOLO_WEB
inline constexpr VorbisDecoder kDefaultVorbisDecoder = VorbisDecoder::stb;
#else
inline constexpr VorbisDecoder kDefaultVorbisDecoder = VorbisDecoder::vorbisfile;
#endif

// The bytes must outlive the stream. Null when they are not a readable Vorbis stream.
std::unique_ptr<VorbisStream> open_vorbis(std::span<const std::byte> bytes,
                                          VorbisDecoder decoder = kDefaultVorbisDecoder);
// Reads the file as it plays. Null when it cannot be opened or is not a readable Vorbis stream.
std::unique_ptr<VorbisStream> open_vorbis_file(const std::string& path,
                                               VorbisDecoder decoder = kDefaultVorbisDecoder);

// The decoders themselves; open_vorbis picks one.
std::unique_ptr<VorbisStream> open_stb_vorbis(std::span<const std::byte> bytes);
std::unique_ptr<VorbisStream> open_stb_vorbis_file(const std::string& path);
#if !DINDOLO_WEB
std::unique_ptr<VorbisStream> open_vorbisfile(std::span<const std::byte> bytes);
std::unique_ptr<VorbisStream> open_vorbisfile_file(const std::string& path);
#endif

}  // namespace eng::audio
