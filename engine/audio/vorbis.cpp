/*
 * Picks the decoder for bytes in memory or for a file. The web build compiles only the stb_vorbis
 * path, so there both functions ignore the decoder argument.
 */
#include "engine/audio/vorbis.h"

namespace eng::audio {

std::unique_ptr<VorbisStream> open_vorbis(std::span<const std::byte> bytes, VorbisDecoder decoder) {
#if !DINDOLO_WEB
  if (decoder == VorbisDecoder::vorbisfile) return open_vorbisfile(bytes);
#endif
  (void)decoder;
  return open_stb_vorbis(bytes);
}

std::unique_ptr<VorbisStream> open_vorbis_file(const std::string& path, VorbisDecoder decoder) {
#if !DINDOLO_WEB
  if (decoder == VorbisDecoder::vorbisfile) return open_vorbisfile_file(path);
#endif
  (void)decoder;
  return open_stb_vorbis_file(path);
}

}  // namespace eng::audio
