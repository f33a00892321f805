/*
 * Hands snapshots from the frame thread to one worker. write queues a job and starts the worker on
 * first use; run takes jobs from the front and encodes them. mutex_ guards the queue, the flags
 * and failures_; wake_ signals work or stopping, and idle_ signals a finished job to cancel and
 * finish.
 */
#include "drawing/colouring/snapshot.h"

#include <algorithm>
#include <utility>

#include "engine/io/tasks.h"

namespace colouring {

SnapshotWriter::~SnapshotWriter() {
  finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SnapshotWriter::write(std::filesystem::path path, eng::gfx::Pixels pixels) {
  if constexpr (!eng::kHasThreads) {
    // No worker in this build: the snapshot is written now, between two frames.
    std::string error;
    if (!eng::gfx::save_png(path.string(), pixels, &error))
      failures_.push_back(path.filename().string() + ": " + error);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [&](const Job& j) { return j.path == path; });
    jobs_.push_back({std::move(path), std::move(pixels)});
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void SnapshotWriter::cancel() {
  std::unique_lock lock(mutex_);
  jobs_.clear();
  idle_.wait(lock, [&] { return !busy_; });
}

void SnapshotWriter::finish() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return !busy_ && jobs_.empty(); });
}

std::vector<std::string> SnapshotWriter::take_failures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void SnapshotWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // An empty queue here means stopping_ is set; jobs still queued are written before the thread
    // ends.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Encoding runs unlocked so that write need not wait for it; busy_ shows that a job already
    // off the queue is unfinished.
    lock.unlock();
    std::string error;
    const bool ok = eng::gfx::save_png(job.path.string(), job.pixels, &error);
    lock.lock();
    busy_ = false;
    if (!ok) failures_.push_back(job.path.filename().string() + ": " + error);
    idle_.notify_all();
  }
}

}  // namespace colouring
