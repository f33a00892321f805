/*
 * Speaks text through espeak-ng and returns it as float samples. The library delivers audio in
 * chunks to collect, which appends them to the buffer behind g_sink; say sets that pointer just
 * before synthesis and clears it afterwards. The constructor starts the engine, registers the
 * callback and reads the sample rate.
 */
#include "tools/sound/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace snd {

namespace {
// Null except while say is synthesizing, since it points to a local buffer there.
std::vector<short>* g_sink = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
  if (g_sink && wav && count > 0) g_sink->insert(g_sink->end(), wav, wav + count);
  // Zero tells the engine to carry on; 1 would stop the synthesis.
  return 0;
}
}  // namespace

Speaker::Speaker() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  if (espeak_ng_Initialize(&context) != ENS_OK) {
    espeak_ng_ClearErrorContext(&context);
    throw std::runtime_error("speech engine failed to start");
  }
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
    throw std::runtime_error("speech engine has no output");
  espeak_SetSynthCallback(collect);
  rate_ = espeak_ng_GetSampleRate();
}

Speaker::~Speaker() {
  espeak_ng_Terminate();
}

std::vector<float> Speaker::say(const Language& language, const std::string& text) {
  if (espeak_ng_SetVoiceByName(language.voice.c_str()) != ENS_OK)
    throw std::runtime_error("no speech voice " + language.voice);
  // A lone word ("Tea!") is drawn out a little, the way one says it to a toddler.
  int words = 0;
  bool in_word = false;
  for (unsigned char c : text) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so accented letters don't split a
    // word.
    bool letter = std::isalnum(c) || c >= 0x80 || c == '\'';
    if (letter && !in_word) ++words;
    in_word = letter;
  }
  // A rate of 160 becomes 96 for a single word.
  espeak_ng_SetParameter(espeakRATE, words <= 1 ? language.rate * 3 / 5 : language.rate, 0);
  espeak_ng_SetParameter(espeakPITCH, language.pitch, 0);
  espeak_ng_SetParameter(espeakRANGE, 70, 0);
  espeak_ng_SetParameter(espeakWORDGAP, 1, 0);
  std::vector<short> pcm;
  g_sink = &pcm;
  // Phrases written as phonemes ([[...]]) are read as such; plain text never holds "[[".
  unsigned flags = espeakCHARS_UTF8 | (text.find("[[") != std::string::npos ? espeakPHONEMES : 0);
  espeak_ng_STATUS st =
      espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
  espeak_ng_Synchronize();
  g_sink = nullptr;
  // Checked only after g_sink is cleared, so the throw leaves no pointer to the dead buffer.
  if (st != ENS_OK) throw std::runtime_error("speech failed for '" + text + "'");
  std::vector<float> out(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0f;
  return out;
}

}  // namespace snd
