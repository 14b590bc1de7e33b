/*
 * Checks run_ahead with one, several and four threads: results are taken in the order of k even
 * when later pieces finish first, nothing is taken after take returns false, helper threads keep
 * interrupt and terminate signals blocked while the caller's mask is left as it was, and a piece's
 * exception surfaces at its turn.
 */
#include "sa/layout/run_ahead.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Work that finishes later the earlier it comes, so that on several threads
// the results come in backwards.
void slower_the_earlier(std::size_t k, std::size_t count) {
  // Sleeps 2 ms for each place before the end: with a count of 12, piece 0 sleeps 24 ms and piece
  // 11 only 2; k must stay below count, as the difference is unsigned.
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * (count - k)));
}

TEST(RunAhead, TakesEveryResultInItsOrderWhicheverFinishesFirst) {
  for (unsigned threads : {1u, 2u, 4u}) {
    constexpr std::size_t kCount = 12;
    std::vector<int> result(kCount, -1);
    std::vector<std::size_t> taken;
    run_ahead(
        kCount, threads,
        [&](std::size_t k) {
          slower_the_earlier(k, kCount);
          result[k] = int(k * k);
        },
        [&](std::size_t k) {
          // Seeing the square already written shows take(k) never runs before work(k) has ended.
          EXPECT_EQ(result[k], int(k * k)) << "taken before its work was done";
          taken.push_back(k);
          return true;
        });
    std::vector<std::size_t> in_order;
    for (std::size_t k = 0; k < kCount; ++k) in_order.push_back(k);
    EXPECT_EQ(taken, in_order) << threads << " threads";
  }
}

TEST(RunAhead, TakesNothingAfterItWasToldToStop) {
  for (unsigned threads : {1u, 2u, 4u}) {
    std::vector<std::size_t> taken;
    std::atomic<int> started{0};
    run_ahead(
        40, threads, [&](std::size_t k) { ++started, slower_the_earlier(k % 4, 4); },
        [&](std::size_t k) {
          taken.push_back(k);
          // Returns false first at k 5: piece 5 is still taken, and none from 6 onward.
          return k < 5;
        });
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << threads << " threads";
    // Work started ahead is bounded by the threads, not run to the end.
    EXPECT_LT(started.load(), 40) << threads << " threads";
  }
}

// A signal sent to the process goes to the program's own threads, never to
// a helper: handlers and signal-waiting threads expect it there.
TEST(RunAhead, HelpersTakeNoSignalSentToTheProcess) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex m;
  int helpers_seen = 0, open_to_interrupt = 0;
  run_ahead(
      8, 4,
      [&](std::size_t k) {
        slower_the_earlier(k, 8);
        // The caller's own mask is not blocked, so only helper threads are counted and checked.
        if (std::this_thread::get_id() == caller) return;
        sigset_t now;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        std::lock_guard<std::mutex> hold(m);
        ++helpers_seen;
        open_to_interrupt += !sigismember(&now, SIGINT) || !sigismember(&now, SIGTERM);
      },
      [](std::size_t) { return true; });
  EXPECT_GT(helpers_seen, 0);
  EXPECT_EQ(open_to_interrupt, 0);
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGINT)) << "the caller's own mask is left as it was";
}

TEST(RunAhead, ThrowsWhatAPieceOfWorkThrewWhenItsTurnComes) {
  for (unsigned threads : {1u, 3u}) {
    std::vector<std::size_t> taken;
    EXPECT_THROW(run_ahead(
                     10, threads,
                     [&](std::size_t k) {
                       // Pieces 0 to 2 are taken first; the throw reaches the caller at piece 3's
                       // turn, before take(3) is called.
                       if (k == 3) throw std::runtime_error("piece 3 failed");
                     },
                     [&](std::size_t k) {
                       taken.push_back(k);
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2})) << threads << " threads";
  }
}

}  // namespace
