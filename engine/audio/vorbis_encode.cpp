/*
 * Encodes interleaved float samples into a complete Ogg Vorbis file in memory. Samples enter the
 * analyser in blocks of up to 1024 frames, drain moves finished packets into the Ogg stream, and
 * put_page appends each page to the result.
 */
#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

#include "engine/audio/format.h"
#include "engine/io/log.h"

// The Ogg Vorbis writer of the asset tools and tests; the game itself only decodes.
namespace eng::audio {

std::vector<std::byte> encode_ogg(std::span<const float> interleaved, int channels, int rate, float q) {
  std::vector<std::byte> out;
  // The page points into memory that libogg reuses, so its header and body are copied out at once.
  auto put_page = [&](const ogg_page& page) {
    auto* h = reinterpret_cast<const std::byte*>(page.header);
    auto* d = reinterpret_cast<const std::byte*>(page.body);
    out.insert(out.end(), h, h + page.header_len);
    out.insert(out.end(), d, d + page.body_len);
  };
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Settings the encoder refuses give an empty result; only vi exists by now, so only vi is
  // cleared.
  if (vorbis_encode_init_vbr(&vi, channels, rate, q) != 0) {
    vorbis_info_clear(&vi);
    eng::log_line("audio: cannot encode Ogg Vorbis at " + std::to_string(rate) + " Hz");
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet h0, h1, h2;
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  // Flushing closes the header pages early, because Ogg Vorbis requires the first audio packet to
  // begin a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put_page(page);
  auto drain = [&] {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page)) put_page(page);
      }
    }
  };
  size_t frames = interleaved.size() / static_cast<size_t>(channels);
  for (size_t at = 0; at < frames; at += 1024) {
    size_t n = std::min<size_t>(1024, frames - at);
    // The analyser wants one plane per channel, so the samples are separated as they are copied
    // in.
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buf[c][i] = interleaved[(at + i) * static_cast<size_t>(channels) + c];
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero frames marks the end of the input. The drain then yields the last packets, and
  // the flush forces out the partly filled final page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) put_page(page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace eng::audio
