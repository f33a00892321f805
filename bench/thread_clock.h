#pragma once
// CPU time of the calling thread: the game's own work on its one thread, whatever else the machine is
// doing (other processes, llvmpipe's rasterising threads), so a loaded machine does not show as slow
// frames.
#include <ctime>

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
