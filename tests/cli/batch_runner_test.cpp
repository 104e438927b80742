// The batch on several threads, in process: items that share a key never run at once and run in
// their order, an item added alone runs with nothing beside it, every item's messages come out in
// the order the items were added, and an escaping exception ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch_runner.h"

namespace orva {
namespace {

TEST(OrderedBatchTest, SharedKeysRunInOrderAloneRunsAloneMessagesInOrder) {
  for (const unsigned jobs : {1u, 2u, 8u, 64u}) {
    SCOPED_TRACE(jobs);
    cli::OrderedBatch batch;
    std::mt19937 random(jobs);
    constexpr int kItems = 300;
    std::atomic<int> running{0};
    std::atomic<bool> overlap{false};
    std::atomic<bool> alone_with_others{false};
    std::mutex lock;
    std::map<std::string, int> last_of_key;  // the last item of each key that ran
    std::map<std::string, bool> busy;        // a key's item running now
    std::vector<bool> done(kItems, false);
    bool out_of_order = false;
    bool alone_too_early = false;
    std::string expected_out;
    std::string expected_err;
    for (int i = 0; i < kItems; ++i) {
      const auto pause = std::chrono::microseconds(random() % 400);
      if (i % 50 == 49) {
        batch.AddAlone([&, i, pause](cli::TextStream& out, cli::TextStream&) {
          if (running.fetch_add(1) != 0) alone_with_others = true;
          {
            std::lock_guard<std::mutex> hold(lock);
            for (int before = 0; before < i; ++before) alone_too_early |= !done[before];
          }
          std::this_thread::sleep_for(pause);
          out << "alone " << i << '\n';
          std::lock_guard<std::mutex> hold(lock);
          done[i] = true;
          --running;
        });
        expected_out += "alone " + std::to_string(i) + '\n';
        continue;
      }
      // One to three keys of twenty, so that groups join one another.
      std::vector<std::string> keys;
      for (std::size_t k = 0, count = 1 + random() % 3; k < count; ++k) {
        const std::string key = "key" + std::to_string(random() % 20);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      }
      batch.Add(keys, [&, i, keys, pause](cli::TextStream& out, cli::TextStream& err) {
        ++running;
        {
          std::lock_guard<std::mutex> hold(lock);
          for (const std::string& key : keys) {
            if (busy[key]) overlap = true;
            busy[key] = true;
            auto found = last_of_key.find(key);
            if (found != last_of_key.end() && found->second > i) out_of_order = true;
          }
        }
        std::this_thread::sleep_for(pause);
        out << "out " << i << '\n';
        if (i % 7 == 0) err << "err " << i << '\n';
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string& key : keys) {
          busy[key] = false;
          if (last_of_key[key] < i) last_of_key[key] = i;
        }
        done[i] = true;
        --running;
      });
      expected_out += "out " + std::to_string(i) + '\n';
      if (i % 7 == 0) expected_err += "err " + std::to_string(i) + '\n';
    }
    cli::StringStream out;
    cli::StringStream err;
    batch.Run(jobs, out, err);
    EXPECT_EQ(out.Text(), expected_out);
    EXPECT_EQ(err.Text(), expected_err);
    EXPECT_FALSE(overlap) << "two items of one key at once";
    EXPECT_FALSE(out_of_order) << "an item of a key before an earlier one";
    EXPECT_FALSE(alone_with_others) << "an item added alone ran beside another";
    EXPECT_FALSE(alone_too_early) << "an item added alone ran before an earlier one was done";
  }
}

// An exception out of an item's work comes out of Run, after the messages of items before it, in
// their order; the items that had not begun do not run.
TEST(OrderedBatchTest, AnEscapingExceptionEndsTheRun) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    cli::OrderedBatch batch;
    std::atomic<int> ran{0};
    for (int i = 0; i < 40; ++i) {
      batch.Add({"k" + std::to_string(i % 4)}, [&, i](cli::TextStream& out, cli::TextStream&) {
        ++ran;
        if (i == 10) throw std::runtime_error("stop");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        out << i << '\n';
      });
    }
    cli::StringStream out;
    cli::StringStream err;
    EXPECT_THROW(batch.Run(jobs, out, err), std::runtime_error);
    std::istringstream lines(out.Text());
    int last = -1;
    for (int line; lines >> line; last = line) {
      EXPECT_GT(line, last);
      EXPECT_LT(line, 10);
    }
    // With one job, exactly those before it.
    if (jobs == 1) {
      EXPECT_EQ(last, 9);
    }
    EXPECT_LT(ran.load(), 40);
  }
}

}  // namespace
}  // namespace orva
