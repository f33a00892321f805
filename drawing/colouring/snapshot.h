#pragma once
// Saves PNG snapshots on a worker thread: encoding one takes tens of milliseconds, far more than a
// frame. Each file is written through a temporary file and a rename, so it is never seen half done.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/png.h"

namespace colouring {

class SnapshotWriter {
 public:
  SnapshotWriter() = default;
  // Finishes the snapshots already handed over.
  ~SnapshotWriter();
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  // Queues the pixels for `path`; a snapshot of the same path still waiting is replaced.
  void write(std::filesystem::path path, eng::gfx::Pixels pixels);
  // Drops what waits and waits for the one being written, so that a delete after it sticks.
  void cancel();
  // Waits until everything handed over is on disk.
  void finish();
  // Why snapshots failed since the last call; the frame thread logs them (the log is not the worker's).
  std::vector<std::string> take_failures();

 private:
  struct Job {
    std::filesystem::path path;
    eng::gfx::Pixels pixels;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::vector<std::string> failures_;
  std::thread worker_;
};

}  // namespace colouring
