/*
 * Queues work items, ties those that share a file into groups, and runs the groups on threads
 * while the calling thread writes the messages in queue order. QueueTargets fills the batch; Add
 * merges groups through a union-find, and Run cuts the queue into segments at each item queued
 * with AddAlone. RunSegment hands whole groups to its workers and waits for the items one by one.
 * During a threaded segment the items' results and the failure are shared under one mutex.
 */
#include "batch_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "demo_files.h"
#include "platform/error_code.h"
#include "platform/folder_listing.h"
#include "platform/process_names.h"
#include "write_plan.h"

namespace orva::cli {

std::size_t OrderedBatch::Root(std::size_t group) {
  while (groups_[group] != group) {
    // Path halving: each step points the group at its grandparent, so later walks are shorter
    // while the root stays the same.
    groups_[group] = groups_[groups_[group]];
    group = groups_[group];
  }
  return group;
}

void OrderedBatch::Add(const std::vector<std::string>& keys, Work work) {
  // The item joins every group one of its keys is in; they become one, under the oldest root.
  std::size_t group = groups_.size();
  groups_.push_back(group);
  for (const std::string& key : keys) {
    // A key keeps the group that first brought it; later merges are found through Root, not by
    // updating the map. With items {a}, {b}, {a, b}, the third starts as group 2 and joins 0
    // through a, then b's root 1 is linked under 0, and all three share root 0.
    auto [found, added] = group_of_key_.emplace(key, group);
    if (added) continue;
    const std::size_t other = Root(found->second);
    const std::size_t mine = Root(group);
    if (other != mine) groups_[std::max(other, mine)] = std::min(other, mine);
  }
  Item item;
  item.work = std::move(work);
  item.group = group;
  items_.push_back(std::move(item));
}

void OrderedBatch::AddAlone(Work work) {
  Item item;
  item.work = std::move(work);
  item.group = kAlone;
  items_.push_back(std::move(item));
}

void OrderedBatch::Run(unsigned jobs, TextStream& out, TextStream& err) {
  std::size_t begin = 0;
  // The loop goes one past the last item to run the final segment. A group may reach across an
  // item that runs alone; its parts keep their order because segments run one after another.
  for (std::size_t i = 0; i <= items_.size(); ++i) {
    if (i < items_.size() && items_[i].group != kAlone) continue;
    RunSegment(begin, i, jobs, out, err);
    if (i < items_.size()) RunSegment(i, i + 1, 1, out, err);
    begin = i + 1;
  }
}

void OrderedBatch::RunSegment(std::size_t begin, std::size_t end, unsigned jobs, TextStream& out,
                              TextStream& err) {
  // The segment's groups in the order of their first items, each its items in their order.
  std::vector<std::vector<std::size_t>> groups;
  std::map<std::size_t, std::size_t> index_of_root;
  for (std::size_t i = begin; i < end; ++i) {
    const std::size_t root = items_[i].group == kAlone ? i : Root(items_[i].group);
    auto [found, added] = index_of_root.emplace(root, groups.size());
    if (added) groups.emplace_back();
    groups[found->second].push_back(i);
  }

  auto run_item = [](Item& item, std::string& item_out, std::string& item_err) {
    StringStream buffered_out;
    StringStream buffered_err;
    item.work(buffered_out, buffered_err);
    item_out = buffered_out.Take();
    item_err = buffered_err.Take();
  };
  // A single group, or `jobs` of 0 or 1, runs on the calling thread; an empty segment gives 0
  // threads and does nothing.
  const std::size_t threads = std::min<std::size_t>(jobs, groups.size());
  if (threads <= 1) {
    for (std::size_t i = begin; i < end; ++i) {
      run_item(items_[i], items_[i].out, items_[i].err);
      out << items_[i].out;
      err << items_[i].err;
      items_[i] = {};
    }
    return;
  }

  std::mutex lock;
  std::condition_variable item_done;
  std::exception_ptr failure;
  std::size_t failed_item = end;  // the first item in the order whose work threw
  std::atomic<std::size_t> next_group{0};
  std::atomic<bool> stop{false};
  // After a failure the workers still mark every item done, without running it, so that the
  // loop below never waits for an item no one will take.
  auto worker = [&] {
    for (std::size_t g; (g = next_group++) < groups.size();) {
      for (std::size_t i : groups[g]) {
        std::string item_out;
        std::string item_err;
        std::exception_ptr escaped;
        if (!stop) {
          try {
            run_item(items_[i], item_out, item_err);
          } catch (...) {
            escaped = std::current_exception();
            stop = true;
          }
        }
        std::lock_guard<std::mutex> hold(lock);
        // Groups already running can fail too before they see `stop`; of those failures, the one
        // earliest in the queue is kept.
        if (escaped && i < failed_item) {
          failure = escaped;
          failed_item = i;
        }
        items_[i].out = std::move(item_out);
        items_[i].err = std::move(item_err);
        items_[i].done = true;
        item_done.notify_all();
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(worker);
    for (std::size_t i = begin; i < end; ++i) {
      std::unique_lock<std::mutex> hold(lock);
      item_done.wait(hold, [&] { return items_[i].done; });
      // Read under the lock. `hold` ends with the loop body, so leaving here frees the mutex
      // before the workers are joined; they still need it to finish.
      if (i >= failed_item) break;
      const std::string item_out = std::move(items_[i].out);
      const std::string item_err = std::move(items_[i].err);
      items_[i] = {};
      // Writing without the lock lets the workers go on reporting items while the output is slow.
      hold.unlock();
      out << item_out;
      err << item_err;
    }
  }  // the workers end here
  // The workers are joined by now, so `failure` is read without the lock.
  if (failure) std::rethrow_exception(failure);
}

namespace {

// The keys of the files of the demo `open` gives; false when it gives none, or throws.
template <typename Open>
bool FileKeys(Open&& open, std::vector<std::string>& keys) {
  try {
    const std::optional<DemoFiles> demo = open();
    return demo && FindFileKeys(*demo, keys);
  } catch (const std::exception&) {
    return false;  // the demo's own turn reports it
  }
}

}  // namespace

void QueueTargets(const std::vector<std::string>& targets, const ConfigurationTable& table,
                  const BatchDemos& demos, OrderedBatch& batch) {
  for (const std::string& target : targets) {
    std::vector<std::string> keys;
    if (!platform::IsExistingFolder(target)) {
      auto work = [&demos, target](TextStream& out, TextStream& err) {
        demos.named(target, out, err);
      };
      if (FileKeys([&] { return DemoToWrite(platform::FullFileName(target), table, target); },
                   keys)) {
        batch.Add(keys, work);
      } else {
        batch.AddAlone(work);
      }
      continue;
    }
    // The demos of one folder share the listing and keep only an index into it, so it lives until
    // the last of them is released.
    auto listing = std::make_shared<const ProjectFileListing>(ListProjectFiles(target));
    for (const auto& unreadable : listing->unreadable) {
      // No keys: the message gets a group of its own, tied to no other item, and just holds its
      // place in the output order.
      batch.Add({}, [&demos, unreadable](TextStream&, TextStream& err) {
        demos.failed(unreadable.folder,
                     "cannot list this folder: " + platform::ErrorText(unreadable.code), err);
      });
    }
    if (listing->files.empty() && listing->unreadable.empty()) {
      batch.Add({}, [&demos, target](TextStream&, TextStream& err) {
        demos.failed(target, "no project file (.lpi, .ctpr) in this folder", err);
      });
    }
    for (std::size_t i = 0; i < listing->files.size(); ++i) {
      const ProjectFile& file = listing->files[i];
      auto work = [&demos, listing, i](TextStream& out, TextStream& err) {
        demos.listed(*listing, listing->files[i], out, err);
      };
      if (FileKeys(
              [&] {
                return std::optional<DemoFiles>(
                    OpenListedDemo(*listing, file, platform::FullFileName(file.name)));
              },
              keys)) {
        batch.Add(keys, work);
      } else {
        batch.AddAlone(work);
      }
    }
  }
}

// hardware_concurrency may return 0 when the number is unknown; the write still gets one thread.
unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace orva::cli
