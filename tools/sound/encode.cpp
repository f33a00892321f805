/*
 * Turns interleaved float samples into Ogg Vorbis bytes at a chosen loudness, and packs named byte
 * strings into a zip file. The central step is finish: it scales and limits the samples, encodes
 * them, decodes the result and measures that, repeating with corrected settings until loudness and
 * peaks fit or six rounds are used up. Encoding, decoding and measuring happen in memory; only
 * write_pack touches the disk.
 */
#include "tools/sound/encode.h"

#include <ebur128.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tools/sound/dsp.h"

namespace snd {

std::string encode_ogg(const Rendered& pcm, uint32_t serial, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis encoder refused the settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "dindolo_sound");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, static_cast<int>(serial));
  std::string out;
  auto flush_pages = [&](bool force) {
    ogg_page og;
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), og.header_len);
      out.append(reinterpret_cast<const char*>(og.body), og.body_len);
    }
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // Vorbis requires the first audio packet to begin on a fresh page, so the headers are forced out
  // here.
  flush_pages(true);

  const size_t frames = pcm.samples.size() / pcm.channels;
  const size_t chunk = 4096;
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush_pages(false);
      }
    }
  };
  for (size_t pos = 0; pos < frames; pos += chunk) {
    size_t n = std::min(chunk, frames - pos);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < pcm.channels; ++c) buffer[c][i] = pcm.samples[(pos + i) * pcm.channels + c];
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);  // end of stream
  // The last packets appear only after the zero-length write, so one more drain and a forced flush
  // are needed to keep the end of the sound.
  drain();
  flush_pages(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {
// A read position over a string it does not own and which must outlive the decoder. mem_read and
// mem_seek keep pos at or below the size, so the remaining length never wraps round.
struct MemoryFile {
  const std::string* bytes;
  size_t pos = 0;
};
size_t mem_read(void* ptr, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  size_t want = size * count;
  size_t n = std::min(want, f->bytes->size() - f->pos);
  std::memcpy(ptr, f->bytes->data() + f->pos, n);
  f->pos += n;
  return size ? n / size : 0;
}
int mem_seek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos)
                                          : static_cast<ogg_int64_t>(f->bytes->size());
  ogg_int64_t p = base + offset;
  if (p < 0 || p > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
  f->pos = static_cast<size_t>(p);
  return 0;
}
long mem_tell(void* source) {
  return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}
}  // namespace

Rendered decode_ogg(const std::string& bytes) {
  MemoryFile file{&bytes};
  OggVorbis_File vf;
  ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
  if (ov_open_callbacks(&file, &vf, nullptr, 0, cb) != 0)
    throw std::runtime_error("not an Ogg Vorbis stream");
  vorbis_info* vi = ov_info(&vf, -1);
  Rendered r;
  r.channels = vi->channels;
  r.rate = static_cast<int>(vi->rate);
  int section = 0;
  for (;;) {
    float** data = nullptr;
    long n = ov_read_float(&vf, &data, 4096, &section);
    if (n == 0) break;
    // Gaps in the data also come back as a negative count, so a stream with missing pieces is
    // rejected, not decoded in part.
    if (n < 0) {
      ov_clear(&vf);
      throw std::runtime_error("damaged Ogg Vorbis stream");
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < r.channels; ++c) r.samples.push_back(data[c][i]);
  }
  ov_clear(&vf);
  return r;
}

double active_seconds(const Rendered& pcm, double threshold_db) {
  size_t window = static_cast<size_t>(pcm.rate / 100);
  size_t frames = pcm.samples.size() / pcm.channels;
  // The divisor is 10 because the comparison is with mean square, not amplitude: -50 dB becomes
  // 0.00001. A last window shorter than the others is not counted.
  double threshold = std::pow(10.0, threshold_db / 10.0);
  size_t active = 0;
  for (size_t start = 0; start + window <= frames; start += window) {
    double sum = 0;
    for (size_t i = start * pcm.channels; i < (start + window) * pcm.channels; ++i)
      sum += pcm.samples[i] * pcm.samples[i];
    if (sum / (window * pcm.channels) > threshold) ++active;
  }
  return active * 0.01;
}

namespace {
Loudness measure_with(const Rendered& pcm, int mode) {
  Loudness l;
  size_t frames = pcm.samples.size() / pcm.channels;
  l.length_s = static_cast<double>(frames) / pcm.rate;
  if (frames == 0) return l;
  ebur128_state* st = ebur128_init(pcm.channels, pcm.rate, mode);
  if (!st) throw std::runtime_error("loudness meter failed to start");
  // A short sound is repeated for a few seconds, so the blocks average over the sound itself.
  size_t need = frames < static_cast<size_t>(0.4 * pcm.rate) ? static_cast<size_t>(4 * pcm.rate) : frames;
  // Integrated loudness works on 400 ms blocks, so a 0.1 s sound at 48 kHz (4800 frames) is fed 40
  // times to reach 192000 frames. A sound of 0.4 s or more goes through once.
  size_t fed = 0;
  do {
    ebur128_add_frames_float(st, pcm.samples.data(), frames);
    fed += frames;
  } while (fed < need);
  double lufs = -70;
  ebur128_loudness_global(st, &lufs);
  double peak = 0, tp = 0;
  for (int c = 0; c < pcm.channels; ++c) {
    double p = 0, t = 0;
    ebur128_sample_peak(st, c, &p);
    // The true-peak flag includes the sample-peak bits, so all its bits must match; a plain
    // nonzero test would also accept the quick mode used by finish.
    if ((mode & EBUR128_MODE_TRUE_PEAK) == EBUR128_MODE_TRUE_PEAK) ebur128_true_peak(st, c, &t);
    peak = std::max(peak, p);
    tp = std::max(tp, t);
  }
  ebur128_destroy(&st);
  l.lufs = std::isfinite(lufs) ? lufs : -70;
  l.peak_db = peak > 0 ? 20 * std::log10(peak) : -100;
  l.true_peak_db = tp > 0 ? 20 * std::log10(tp) : l.peak_db;
  l.active_s = active_seconds(pcm);
  return l;
}
}  // namespace

Loudness measure(const Rendered& pcm) {
  return measure_with(pcm, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
}

Finished finish(Rendered pcm, double target_lufs, double ceiling_db, uint32_t serial) {
  const int quick = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK;
  Loudness raw = measure_with(pcm, quick);
  // The meter code reports silence as -70, and no gain could bring that up to the target.
  if (raw.lufs <= -69) throw std::runtime_error("the sound is silent");
  double gain_db = target_lufs - raw.lufs;
  double limit_db = ceiling_db - 1.0;  // headroom for what the encoder and inter-sample peaks add
  double aim = target_lufs;  // what the samples aim at before encoding, corrected by what decoding shows
  Finished best;
  double best_error = 1e9;
  for (int round = 0; round < 6; ++round) {
    // Level the samples first (cheap), then encode once and check what a player will decode.
    Rendered trial;
    for (int step = 0; step < 6; ++step) {
      // Each step starts again from the untouched pcm, so gain and limiting do not pile up. The
      // limiter takes loudness away, and gain_db is raised by the shortfall until the result is
      // within 0.1 of aim.
      trial = pcm;
      float g = static_cast<float>(std::pow(10.0, gain_db / 20));
      for (auto& s : trial.samples) s *= g;
      limit(trial.samples, trial.channels, trial.rate, static_cast<float>(std::pow(10.0, limit_db / 20)));
      double off = aim - measure_with(trial, quick).lufs;
      if (std::fabs(off) <= 0.1) break;
      gain_db += off;
    }
    std::string ogg = encode_ogg(trial, serial);
    Loudness got = measure(decode_ogg(ogg));
    bool loud_ok = std::fabs(got.lufs - target_lufs) <= 0.3;
    bool peak_ok = got.peak_db <= ceiling_db - 0.05 && got.true_peak_db <= ceiling_db;
    // Bad peaks cost 10, so a round 0.5 off with good peaks (0.5) beats one 0.1 off with bad peaks
    // (10.1).
    double error = std::fabs(got.lufs - target_lufs) + (peak_ok ? 0 : 10);
    if (error < best_error) best_error = error, best = {ogg, got};
    if (loud_ok && peak_ok) break;
    // Lowers the limiter by the worse overshoot plus 0.2 dB. With a ceiling of -1, a peak of -0.9
    // and a true peak of -0.6 give 0.15 and 0.4, so the limit drops by 0.6 dB.
    if (!peak_ok) limit_db -= std::max(got.peak_db - ceiling_db + 0.05, got.true_peak_db - ceiling_db) + 0.2;
    // If decoding shows 0.4 too little, both aim and gain go up by 0.4. Moving the gain alone
    // would not last, as the inner loop would pull it back to the old aim.
    aim += target_lufs - got.lufs;
    gain_db += target_lufs - got.lufs;
  }
  // A round that passes both checks always has the lowest error. If none passes, the closest one
  // is returned without an exception, so callers that need the limits must check the measured
  // values.
  return best;
}

// The zip is built under a temporary name and renamed at the end, so a failed write leaves an
// earlier pack at path untouched.
void write_pack(const std::string& path, const std::map<std::string, std::string>& entries) {
  std::string tmp = path + ".tmp";
  std::filesystem::remove(tmp);
  int err = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("cannot create " + tmp);
  // 2026-01-01 00:00 local DOS time; any fixed value keeps the bytes stable.
  const time_t fixed = 1767225600;
  for (const auto& [name, bytes] : entries) {  // std::map: sorted by name
    // The final 0 tells libzip not to free the bytes. It reads them only in zip_close, so entries
    // must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!src) throw std::runtime_error("cannot add " + name);
    zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(src);
      zip_discard(za);
      throw std::runtime_error("cannot add " + name + ": " + zip_strerror(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), fixed, 0);
  }
  // Closing is where the data is written, so disk errors show up here; a failed close leaves the
  // archive open and it has to be discarded.
  if (zip_close(za) != 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    throw std::runtime_error("cannot write " + path + ": " + why);
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace snd
