#pragma once
// Work that the desktop does off the frame loop's thread. The web build has no threads (a page that
// is not cross-origin isolated cannot share memory with a worker), so there the same work runs on the
// spot and its result is ready at once; callers never need to know which.
#include <future>
#include <type_traits>
#include <utility>

namespace eng {

inline constexpr bool kHasThreads = !DINDOLO_WEB;

template <class F>
std::future<std::invoke_result_t<F>> start_task(F work) {
  if constexpr (kHasThreads) {
    return std::async(std::launch::async, std::move(work));
  } else {
    std::promise<std::invoke_result_t<F>> done;
    done.set_value(work());
    return done.get_future();
  }
}

}  // namespace eng
