#include "sa/layout/run_ahead.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void run_ahead(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
               const std::function<bool(std::size_t)>& take) {
  std::mutex m;
  std::condition_variable finished_one;
  std::size_t next = 0;
  bool stopping = false;
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> thrown(count);
  // Takes the next piece not yet started and runs it; false when none is left.
  auto run_next = [&](std::unique_lock<std::mutex>& held) {
    if (stopping || next >= count) return false;
    std::size_t k = next++;
    held.unlock();
    std::exception_ptr failure;
    try {
      work(k);
    } catch (...) {
      failure = std::current_exception();
    }
    held.lock();
    thrown[k] = failure;
    done[k] = 1;
    finished_one.notify_all();
    return true;
  };
  std::vector<std::thread> helpers;
  // The helpers take no signal sent to the process: a program's handlers
  // and the threads that wait for signals expect them on its own threads.
  // A fault of the helper's own (a bad address, a failed check) still
  // reaches it.
  sigset_t others_only, before;
  sigfillset(&others_only);
  for (int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
    sigdelset(&others_only, own);
  pthread_sigmask(SIG_BLOCK, &others_only, &before);
  for (unsigned t = 1; t < threads && t < count; ++t) {
    try {
      helpers.emplace_back([&] {
        std::unique_lock<std::mutex> held(m);
        while (run_next(held)) {
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the caller's own does the rest
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> held(m);
    for (std::size_t k = 0; k < count; ++k) {
      // While piece k runs elsewhere, this thread works ahead.
      while (!done[k]) {
        if (!run_next(held)) finished_one.wait(held, [&] { return done[k] != 0; });
      }
      if (thrown[k]) {
        failure = thrown[k];
        break;
      }
      held.unlock();
      bool more = false;
      try {
        more = take(k);
      } catch (...) {
        failure = std::current_exception();
      }
      held.lock();
      if (!more) break;
    }
    stopping = true;
  }
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

unsigned layout_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }
