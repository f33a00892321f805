// dindolo_sound: makes every note, effect, animal noise, song and spoken phrase of the game, and the
// voice packs, from the recipes in data/sound and the phrase tables in data/phrases.
//
//   dindolo_sound --source REPO --data OUT --packs OUT --cache DIR [--jobs N] [--only TEXT]
//
// --only makes just the sounds whose name contains TEXT (and packs of only those), into a tree of its own.
// Each sound is cached under a hash of everything that shapes it, so a second run only copies.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <queue>
#include <set>
#include <sstream>
#include <thread>

#include "tools/sound/band.h"
#include "tools/sound/dsp.h"
#include "tools/sound/encode.h"
#include "tools/sound/languages.h"
#include "tools/sound/patch.h"
#include "tools/sound/song.h"
#include "tools/sound/speech.h"

namespace fs = std::filesystem;
using namespace snd;

namespace {

// Bump when the synthesis or the normalisation changes, so cached sounds are made again.
const char* kGeneratorVersion = "dindolo_sound 7";
// A job's target is part of its cache key. The ceiling is not, so changing it needs a new
// kGeneratorVersion, and so does changing kMusicLufs for the band tracks.
const double kEffectLufs = -16, kVoiceLufs = -16, kMusicLufs = -18, kCeilingDb = -1.0;
// Speech with less active time than this is treated as a failed sound, not as a quiet one.
const double kMinSpeechSeconds = 0.25;

// Binary mode keeps the bytes as they are, since this reads cached Ogg files as well as text.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Leaves a file with equal contents untouched, so its time stamp stays. The size is compared
// first, which spares reading most files that differ.
void write_if_changed(const fs::path& p, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size() && read_text(p) == bytes) return;
  fs::create_directories(p.parent_path());
  // The temporary file sits beside the target, so the rename stays within one directory and
  // readers do not meet a half-written file under the final name.
  fs::path tmp = p;
  tmp += ".tmp";
  {
    // The inner block ends the stream's life, which flushes and closes the file before it is
    // renamed.
    std::ofstream out(tmp, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, p);
}

// Pads to 16 digits, so 255 gives "00000000000000ff"; the 17th byte of the buffer is the closing
// zero.
std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The numeric value goes into the cache key, so reordering these names changes the keys of
// existing sounds.
enum class Kind { effect, song, voice };

// One sound to make and the places it goes. plan() fills the upper part; the lower part comes from
// the cache, from finish_job, or from an earlier job with the same key. A non-empty error marks
// the job as failed, and its outputs are then not written.
struct Job {
  Kind kind;
  std::string name;    // for messages
  std::string recipe;  // canonical text of what shapes the sound
  double target = kEffectLufs;
  std::vector<std::string> outputs;  // "data:<path>" or "pack:<code>:<entry>"
  // Set for voice jobs only. It points into languages() or custom_voices, which both outlive the
  // jobs.
  const Language* language = nullptr;
  std::string key;  // cache key
  // Filled in by the run:
  std::string ogg;
  Loudness loudness;
  std::string error;
};

// A fixed set of threads working through one queue. It serves a single batch: wait() also ends the
// workers, so add every task before calling it.
class Pool {
 public:
  explicit Pool(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { loop(); });
  }
  ~Pool() { wait(); }
  void add(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_);
    tasks_.push(std::move(task));
    ++pending_;
    cv_.notify_one();
  }
  // Blocks until the batch is done, then stops and joins the workers. The destructor calls it
  // again, which is harmless because joined threads are no longer joinable.
  void wait() {
    {
      std::unique_lock<std::mutex> lock(m_);
      // pending_ covers running tasks as well as queued ones; an empty queue alone would not mean
      // that the last results are ready.
      done_cv_.wait(lock, [this] { return pending_ == 0; });
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& w : workers_)
      if (w.joinable()) w.join();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(m_);
        // The condition is checked again after each wake-up, so a spurious one, or a task already
        // taken by another worker, just leads back to waiting.
        cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop();
      }
      // Runs without the lock, so other workers can fetch tasks meanwhile. A task must catch its
      // own exceptions: one leaving the thread function would end the program.
      task();
      std::lock_guard<std::mutex> lock(m_);
      if (--pending_ == 0) done_cv_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_, done_cv_;
  std::queue<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  // Tasks added and not yet finished; guarded by m_, like tasks_ and stop_.
  int pending_ = 0;
  bool stop_ = false;
};

struct Options {
  fs::path source, data, packs, cache;
  // Zero or less means one thread per hardware thread.
  int jobs = 0;
  std::string only;
};

void usage() {
  std::cerr
      << "usage: dindolo_sound --source REPO --data DIR --packs DIR --cache DIR [--jobs N] [--only TEXT]\n";
}

// The game paths a phrase is written to. English phrases are built-in sounds, plus a file in a shared
// folder when the sound manager asks for them by name; other languages go into their pack.
std::vector<std::string> phrase_outputs(const Language& lang, const Phrase& p, const Phrase* english) {
  std::vector<std::string> out;
  if (p.name == "language_download") {
    // Spoken when the pack cannot be fetched, so it must never live inside the pack.
    out.push_back("data:game_sounds/language_download_error/" + lang.code + "/language_download.ogg");
    return out;
  }
  if (lang.code == "en") {
    // A phrase "cat" with folder "animals/" goes to sounds/en_cat.ogg and
    // game_sounds/animals/cat.ogg; without a folder only the first is written.
    out.push_back("data:sounds/en_" + p.name + ".ogg");
    if (p.folder == ".")
      out.push_back("data:game_sounds/" + p.name + ".ogg");
    else if (!p.folder.empty())
      out.push_back("data:game_sounds/" + p.folder + p.name + ".ogg");
    return out;
  }
  out.push_back("pack:" + lang.code + ":" + lang.code + "/" + p.name + ".ogg");
  // Outside English the hamster gym asks for the fitball voice with a trailing blank in its name.
  if (p.name == "tablet_sport_hamster_fitball")
    out.push_back("pack:" + lang.code + ":" + lang.code + "/" + p.name + " .ogg");
  (void)english;
  return out;
}

// Voices of imitation recipes; a deque keeps the jobs' pointers valid.
std::deque<Language> custom_voices;

// Turns the recipes, songs and phrase tables into jobs and checks them on the way. Any problem
// found throws, so a broken table stops the run before a sound is made.
std::vector<Job> plan(const Options& opt) {
  std::vector<Job> jobs;
  fs::path sound_dir = opt.source / "data" / "sound";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(sound_dir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting gives the same job order on each run.
  std::sort(files.begin(), files.end());
  // Spans all recipe files, so a name may not be used twice even in different files.
  std::set<std::string> names;
  for (const auto& f : files) {
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(read_text(f));
    } catch (const std::exception& e) {
      throw std::runtime_error(f.string() + ": " + e.what());
    }
    for (const auto& recipe : doc.at("sounds")) {
      Job j;
      j.kind = Kind::effect;
      if (recipe.contains("speak")) {
        // A voice imitating the sound, where a synthesised one would not be recognised.
        custom_voices.push_back(
            {"en", recipe.value("voice", "en-us+f3"), recipe.value("rate", 150), recipe.value("pitch", 60)});
        j.kind = Kind::voice;
        j.language = &custom_voices.back();
        const Language& l = custom_voices.back();
        // Same layout as for phrases: voice, rate, pitch and text, parted by bars. run() takes the
        // text back from behind the last bar.
        j.recipe = l.voice + "|" + std::to_string(l.rate) + "|" + std::to_string(l.pitch) + "|" +
                   recipe.at("speak").get<std::string>();
      }
      j.name = recipe.at("name").get<std::string>();
      if (!names.insert(j.name).second) throw std::runtime_error(f.string() + ": duplicate sound " + j.name);
      // dump() writes compact text with sorted keys, so new spacing or key order in the file keeps
      // the cached sound. The whole recipe counts, name and outputs included.
      if (j.kind == Kind::effect) j.recipe = recipe.dump();
      j.target = recipe.value("music", false) ? kMusicLufs : kEffectLufs;
      for (const auto& o : recipe.at("out")) j.outputs.push_back("data:" + o.get<std::string>());
      jobs.push_back(std::move(j));
    }
  }
  std::vector<fs::path> songs;
  for (const auto& e : fs::directory_iterator(sound_dir / "songs"))
    if (e.path().extension() == ".song") songs.push_back(e.path());
  std::sort(songs.begin(), songs.end());
  for (const auto& f : songs) {
    Job j;
    j.kind = Kind::song;
    j.name = f.filename().string();
    // The full file text is the recipe, so any edit to a song makes it anew.
    j.recipe = read_text(f);
    Song s;
    try {
      // Parsed here to catch mistakes early and to learn the outputs; the pool parses the text
      // again when it renders the song.
      s = parse_song(j.recipe);
    } catch (const std::exception& e) {
      throw std::runtime_error(f.string() + ": " + e.what());
    }
    j.target = kMusicLufs;
    for (const auto& o : s.outputs) j.outputs.push_back("data:" + o);
    if (j.outputs.empty()) throw std::runtime_error(f.string() + ": no 'out' line");
    jobs.push_back(std::move(j));
  }

  fs::path phrase_dir = opt.source / "data" / "phrases";
  std::vector<Phrase> english = parse_phrases(read_text(phrase_dir / "en.tsv"));
  std::map<std::string, const Phrase*> english_by_name;
  // The pointers stay valid because english is not changed after this.
  for (const auto& p : english) english_by_name[p.name] = &p;
  for (const auto& lang : languages()) {
    fs::path table = phrase_dir / (lang.code + ".tsv");
    if (!fs::exists(table)) throw std::runtime_error("no phrase table for " + lang.code);
    std::vector<Phrase> phrases;
    try {
      phrases = lang.code == "en" ? english : parse_phrases(read_text(table));
    } catch (const std::exception& e) {
      throw std::runtime_error(table.string() + ": " + e.what());
    }
    // Together with the check in the loop this makes each table hold exactly the English names, no
    // more and no fewer.
    std::set<std::string> have;
    for (const auto& p : phrases) {
      auto it = english_by_name.find(p.name);
      if (it == english_by_name.end())
        throw std::runtime_error(table.string() + ": phrase " + p.name + " is not in the English table");
      have.insert(p.name);
      Job j;
      j.kind = Kind::voice;
      j.name = lang.code + "/" + p.name;
      j.language = &lang;
      // The phrase name is left out: two names with the same text in one language get the same
      // recipe and so share one sound.
      j.recipe =
          lang.voice + "|" + std::to_string(lang.rate) + "|" + std::to_string(lang.pitch) + "|" + p.text;
      j.target = kVoiceLufs;
      j.outputs = phrase_outputs(lang, p, it->second);
      jobs.push_back(std::move(j));
    }
    // Missing names are gathered first, so one run reports all those of a table.
    std::string missing;
    for (const auto& p : english)
      if (!have.count(p.name)) missing += " " + p.name;
    if (!missing.empty()) throw std::runtime_error(table.string() + ": missing phrases:" + missing);
  }
  // Language tables may only be the known codes: a stray file would otherwise become a pack path.
  for (const auto& e : fs::directory_iterator(phrase_dir)) {
    if (e.path().extension() != ".tsv") continue;
    if (!find_language(e.path().stem().string()))
      throw std::runtime_error("phrase table for an unknown language: " + e.path().filename().string());
  }
  // Needs kind, target and recipe in their final state, so it comes last. The target matters
  // because the same recipe levelled to -16 and to -18 gives different bytes. For phrases the
  // folder is not in the key, so moving one reuses its cached sound.
  for (auto& j : jobs)
    j.key = hex(fnv1a(std::string(kGeneratorVersion) + "|" + std::to_string(static_cast<int>(j.kind)) + "|" +
                      std::to_string(j.target) + "|" + j.recipe));
  return jobs;
}

// Returns false for anything incomplete: a missing file, a row without five readable numbers, or
// an empty Ogg. The job is then made as if it had never been cached.
bool load_cached(const Options& opt, Job& j) {
  fs::path ogg = opt.cache / (j.key + ".ogg"), row = opt.cache / (j.key + ".tsv");
  std::error_code ec;
  if (!fs::exists(ogg, ec) || !fs::exists(row, ec)) return false;
  std::istringstream in(read_text(row));
  Loudness& l = j.loudness;
  if (!(in >> l.lufs >> l.peak_db >> l.true_peak_db >> l.active_s >> l.length_s)) return false;
  j.ogg = read_text(ogg);
  return !j.ogg.empty();
}

void store_cached(const Options& opt, const Job& j) {
  std::ostringstream row;
  const Loudness& l = j.loudness;
  // The order must match the one load_cached reads.
  row << l.lufs << ' ' << l.peak_db << ' ' << l.true_peak_db << ' ' << l.active_s << ' ' << l.length_s
      << '\n';
  // The row goes last. As load_cached wants both files, a run stopped between the two writes
  // leaves a miss, not a sound without its measurements.
  write_if_changed(opt.cache / (j.key + ".ogg"), j.ogg);
  write_if_changed(opt.cache / (j.key + ".tsv"), row.str());
}

// Takes raw samples to a cached Ogg, on a pool thread. Errors end up in the job instead of being
// thrown, so one bad sound does not stop the others.
void finish_job(const Options& opt, Job& j, Rendered pcm) {
  try {
    if (j.kind == Kind::voice) {
      // Speech: cut the engine's leading and trailing silence, then soft edges.
      trim_silence(pcm.samples, 1, pcm.rate, 0.003f, 0.04);
      fade_edges(pcm.samples, 1, pcm.rate, 0.005, 0.02);
    }
    // The serial number comes from the key, so making the same recipe again gives the same bytes.
    Finished f = finish(std::move(pcm), j.target, kCeilingDb, static_cast<uint32_t>(fnv1a(j.key)));
    j.ogg = std::move(f.ogg);
    j.loudness = f.loudness;
    // Checked before storing, so speech that came out too short is not cached and is tried again
    // on the next run.
    if (j.kind == Kind::voice && j.loudness.active_s < kMinSpeechSeconds)
      throw std::runtime_error("holds only " + std::to_string(j.loudness.active_s) + " s of speech");
    store_cached(opt, j);
  } catch (const std::exception& e) {
    j.error = e.what();
  }
}

std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The band's songs (data/sound/bands/*.json): ten built-in tracks each, levelled together, cached per
// recipe. Every song loops at the same length, which the shared silent track quartet_0 has too.
void make_bands(const Options& opt, std::vector<std::string>& rows) {
  const fs::path dir = opt.source / "data" / "sound" / "bands";
  // The bands are optional: without the directory there is nothing to make and no error.
  if (!fs::is_directory(dir)) return;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  struct Made {
    std::vector<std::pair<std::string, std::string>> oggs;  // name, bytes
    std::string error;
  };
  // Sized before the threads start. Each thread writes to its own element only, so no lock is
  // needed and no element moves.
  std::vector<Made> made(files.size());
  std::vector<std::thread> threads;
  // Negative until the first song has set it.
  double length = -1;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string text = read_text(files[i]);
    nlohmann::json recipe;
    try {
      recipe = nlohmann::json::parse(text);
      const double secs = band_seconds(recipe);
      if (length >= 0 && std::abs(secs - length) > 1e-9)
        throw std::runtime_error("every song must loop at the same length, for the shared silent track");
      length = secs;
    } catch (const std::exception& e) {
      throw std::runtime_error(files[i].filename().string() + ": " + e.what());
    }
    const std::string key =
        hex(fnv1a(std::string(kGeneratorVersion) + "|" + kBandArrangerVersion + "|" + text));
    // Key, recipe and name are copied into the thread because they end with this pass of the loop;
    // opt and made are shared by reference.
    threads.emplace_back([&opt, &made, i, key, recipe, name = files[i].filename().string()] {
      try {
        std::vector<std::pair<std::string, std::string>> out;
        const fs::path list = opt.cache / (key + ".band");
        if (fs::exists(list)) {
          std::istringstream names(read_text(list));
          for (std::string n; std::getline(names, n);)
            out.emplace_back(n, read_text(opt.cache / (key + "." + n + ".ogg")));
        } else {
          std::string names;
          for (auto& stem : render_band(recipe, kMusicLufs, kCeilingDb)) {
            out.emplace_back(stem.name, encode_ogg(stem.pcm, static_cast<uint32_t>(fnv1a(stem.name))));
            write_if_changed(opt.cache / (key + "." + stem.name + ".ogg"), out.back().second);
            names += stem.name + "\n";
          }
          // Written after all tracks, so when the list exists, the tracks it names have been
          // stored. A run stopped earlier renders the song again.
          write_if_changed(list, names);
        }
        made[i].oggs = std::move(out);
      } catch (const std::exception& e) {
        made[i].error = name + ": " + e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  // Used after the threads have ended, since it appends to the shared rows. It measures the
  // decoded Ogg, so the table shows the sound as encoded; the speech column is fixed at 0.00.
  auto write = [&](const std::string& name, const std::string& ogg) {
    write_if_changed(opt.data / "sounds" / (name + ".ogg"), ogg);
    Loudness l = measure(decode_ogg(ogg));
    rows.push_back("sounds/" + name + ".ogg\t" + fmt(l.lufs) + "\t" + fmt(l.peak_db) + "\t0.00\t" +
                   fmt(kMusicLufs) + "\t" + fmt(l.length_s));
  };
  for (const auto& m : made) {
    if (!m.error.empty()) throw std::runtime_error(m.error);
    for (const auto& [name, ogg] : m.oggs) write(name, ogg);
  }
  if (length > 0) {
    Rendered silence;
    silence.channels = 2;
    // Frames times two channels: a 10 s loop at a rate of 44100 has 441000 frames and 882000
    // values. Rounding happens before doubling, so the count stays even.
    silence.samples.assign(static_cast<size_t>(std::llround(length * silence.rate)) * 2, 0.0f);
    write("quartet_0", encode_ogg(silence, 0x51a7));
  }
}

// Plans the jobs, makes or loads each distinct sound, then writes files, packs and the loudness
// table. Returns 1 when any sound failed.
int run(const Options& opt) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<Job> jobs = plan(opt);
  if (!opt.only.empty()) {
    std::vector<Job> kept;
    for (auto& j : jobs)
      if (j.name.find(opt.only) != std::string::npos) kept.push_back(std::move(j));
    jobs = std::move(kept);
  }
  fs::create_directories(opt.cache);
  // hardware_concurrency() may return 0 when the number is unknown, hence the minimum of one.
  int threads = opt.jobs > 0 ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::atomic<int> made{0};
  {
    Pool pool(threads);
    // Created for the first spoken sound that is not cached, so a run served from the cache does
    // without it.
    std::unique_ptr<Speaker> speaker;
    // Points into jobs, as the pool's tasks do, so jobs must not grow or shrink from here on.
    std::map<std::string, Job*> first_of_key;
    for (auto& j : jobs) {
      // Two names may sound the same ("Blue!" as a keypad colour and a paint colour): make it once.
      if (!first_of_key.emplace(j.key, &j).second) continue;
      if (load_cached(opt, j)) continue;
      ++made;
      Job* job = &j;
      if (j.kind == Kind::voice) {
        // The speech engine is single-threaded: speak here, finish in the pool.
        if (!speaker) speaker = std::make_unique<Speaker>();
        try {
          Rendered pcm;
          pcm.rate = speaker->rate();
          // From "de+f3|140|60|Blau" this speaks "Blau".
          pcm.samples = speaker->say(*j.language, j.recipe.substr(j.recipe.rfind('|') + 1));
          pool.add([&opt, job, pcm = std::move(pcm)]() mutable { finish_job(opt, *job, std::move(pcm)); });
        } catch (const std::exception& e) {
          j.error = e.what();
        }
      } else {
        pool.add([&opt, job] {
          try {
            Rendered pcm = job->kind == Kind::song ? render_song(parse_song(job->recipe))
                                                   : render_patch(nlohmann::json::parse(job->recipe));
            finish_job(opt, *job, std::move(pcm));
          } catch (const std::exception& e) {
            job->error = e.what();
          }
        });
      }
    }
    // Results and errors are written by pool threads; reading them is only right once all tasks
    // have ended.
    pool.wait();
    for (auto& j : jobs) {
      // Later jobs with the same key were skipped above and now get the bytes, measurements or
      // error of the first.
      Job* first = first_of_key.at(j.key);
      if (first != &j) j.ogg = first->ogg, j.loudness = first->loudness, j.error = first->error;
    }
  }

  int failures = 0;
  std::map<std::string, std::map<std::string, std::string>> packs;
  std::vector<std::string> rows;
  // rfind from position 0 tests for a prefix. A partial run makes the bands only when its text
  // starts with "quartet", and then it makes all of them.
  if (opt.only.empty() || opt.only.rfind("quartet", 0) == 0) {
    try {
      make_bands(opt, rows);
    } catch (const std::exception& e) {
      std::cerr << "dindolo_sound: band: " << e.what() << "\n";
      // A failure in the bands counts once, however many songs it touches, and the other sounds
      // are still written.
      ++failures;
    }
  }
  for (const auto& j : jobs) {
    if (!j.error.empty()) {
      std::cerr << "dindolo_sound: " << j.name << ": " << j.error << "\n";
      ++failures;
      continue;
    }
    for (const auto& o : j.outputs) {
      std::string shown;
      if (o.rfind("data:", 0) == 0) {
        write_if_changed(opt.data / o.substr(5), j.ogg);
        shown = o.substr(5);
      } else {
        // 5 is the length of "pack:". In "pack:de:de/cat.ogg" the next colon is at 7, which gives
        // code "de" and entry "de/cat.ogg".
        auto colon = o.find(':', 5);
        std::string code = o.substr(5, colon - 5), entry = o.substr(colon + 1);
        packs[code][entry] = j.ogg;
        shown = "packs/" + code + ".zip:" + entry;
      }
      rows.push_back(shown + "\t" + fmt(j.loudness.lufs) + "\t" + fmt(j.loudness.peak_db) + "\t" +
                     fmt(j.kind == Kind::voice ? j.loudness.active_s : 0.0) + "\t" + fmt(j.target) + "\t" +
                     fmt(j.loudness.length_s));
    }
  }
  // Sounds that worked are already in the data tree and the cache, so a repeat run is short. Packs
  // are held back, so none is written with a phrase left out.
  if (failures) {
    std::cerr << "dindolo_sound: " << failures << " sound(s) failed\n";
    return 1;
  }
  fs::create_directories(opt.packs);
  if (opt.only.empty()) {
    for (const auto& [code, entries] : packs) write_pack((opt.packs / (code + ".zip")).string(), entries);
    // Rows arrive in job order with the bands first; sorting by path keeps the table stable
    // between runs.
    std::sort(rows.begin(), rows.end());
    std::string table = "path\tintegrated_lufs\tsample_peak_dbfs\tspeech_s\ttarget_lufs\tlength_s\n";
    for (const auto& r : rows) table += r + "\n";
    // Only a full run writes this table, since a partial one would replace it with a few rows.
    write_if_changed(opt.data / "loudness.tsv", table);
  } else {
    // A partial run (for checks and experiments) writes partial packs: point it at its own tree.
    for (const auto& [code, entries] : packs) write_pack((opt.packs / (code + ".zip")).string(), entries);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Jobs that share a sound with an earlier one count as coming from the cache.
  std::cout << "dindolo_sound: " << jobs.size() << " sounds (" << made << " made, " << jobs.size() - made
            << " from cache) in " << fmt(secs) << " s on " << threads << " threads\n";
  return 0;
}

}  // namespace

// Exit codes: 0 when all went well, 1 when the run or any sound failed, 2 for a wrong command
// line.
int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      // Moves i onto the value, so the loop does not take it for an option.
      return argv[++i];
    };
    if (a == "--source")
      opt.source = value();
    else if (a == "--data")
      opt.data = value();
    else if (a == "--packs")
      opt.packs = value();
    else if (a == "--cache")
      opt.cache = value();
    else if (a == "--jobs")
      opt.jobs = std::atoi(value().c_str());
    else if (a == "--only")
      opt.only = value();
    else {
      usage();
      return 2;
    }
  }
  if (opt.source.empty() || opt.data.empty() || opt.packs.empty() || opt.cache.empty()) {
    usage();
    return 2;
  }
  try {
    return run(opt);
  } catch (const std::exception& e) {
    std::cerr << "dindolo_sound: " << e.what() << "\n";
    return 1;
  }
}
