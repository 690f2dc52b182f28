#include "accelerated/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace hartmann::accelerated {
namespace {

// Helper threads started at the first call and kept for the whole run: a report of a large
// file hands out work a few hundred times, and starting and joining a thread for each core at
// each of them took about a tenth of the run on the main thread.
class Helpers {
 public:
  explicit Helpers(std::int64_t count) {
    for (std::int64_t t = 0; t < count; ++t) std::thread([this] { Serve(); }).detach();
    threads_ = count;
  }

  std::int64_t Threads() const { return threads_; }

  // Runs work(k) for every k on the calling thread and on up to helpers of the helpers.
  void Run(std::int64_t count, std::int64_t helpers,
           const std::function<void(std::int64_t)>& work) {
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      count_ = count;
      next_.store(0);
      wanted_ = helpers;
      busy_ = helpers;
      ++round_;
    }
    wake_.notify_all();
    Take(work, count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
  }

 private:
  void Take(const std::function<void(std::int64_t)>& work, std::int64_t count) {
    for (std::int64_t k = next_++; k < count; k = next_++) work(k);
  }

  void Serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return round_ != seen && wanted_ > 0; });
      seen = round_;
      --wanted_;
      const std::function<void(std::int64_t)>& work = *work_;
      const std::int64_t count = count_;
      lock.unlock();
      Take(work, count);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::int64_t threads_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::int64_t)>* work_ = nullptr;
  std::int64_t count_ = 0;
  std::atomic<std::int64_t> next_{0};
  std::int64_t wanted_ = 0;  // helpers still to join this round
  std::int64_t busy_ = 0;    // helpers of this round not yet done
  std::uint64_t round_ = 0;
};

// One round at a time: a call while another runs (from its work, or from another thread)
// runs its work alone on the calling thread.
std::atomic<bool> round_running{false};

}  // namespace

void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work) {
  // Asked once: the system answers from a file of its own, read anew at each asking, and a
  // report of many small files hands out work several times for each of them.
  static const auto cores =
      static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  const std::int64_t threads = std::min(cores, count);
  if (threads <= 1 || round_running.exchange(true)) {
    for (std::int64_t k = 0; k < count; ++k) work(k);
    return;
  }
  // Never destroyed: the helpers wait on it until the process ends.
  static Helpers* const helpers = new Helpers(cores - 1);
  helpers->Run(count, std::min(threads - 1, helpers->Threads()), work);
  round_running.store(false);
}

}  // namespace hartmann::accelerated
