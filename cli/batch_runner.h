// The demos of one write run on several threads, with everything a run on one thread shows: each
// item's messages in the items' order, and the demos that share a file in their order on one
// thread, so that no two threads ever touch one file.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "text_stream.h"

#include "configuration_table.h"
#include "project_files.h"

namespace orva::cli {

class OrderedBatch {
 public:
  // One item's work, which writes its messages to the streams it is given.
  using Work = std::function<void(TextStream& out, TextStream& err)>;

  // An item tied to every item that shares one of `keys` (the files it touches): those run on
  // one thread in the order they were added.
  void Add(const std::vector<std::string>& keys, Work work);
  // An item whose files are not known beforehand: it runs when every item before it is done, and
  // before any item after it begins, as on one thread.
  void AddAlone(Work work);

  // Runs every item on up to `jobs` threads, and writes each item's messages to `out` and `err`
  // in the order the items were added, each as soon as every item before it is done. An
  // exception that escapes an item's work stops the run: no item begins after it, the messages
  // of those that ran before it in the order are written, and it is thrown here.
  void Run(unsigned jobs, TextStream& out, TextStream& err);

 private:
  struct Item {
    Work work;
    std::size_t group = 0;  // an index into groups_' union-find, or kAlone
    std::string out;
    std::string err;
    bool done = false;
  };
  static constexpr std::size_t kAlone = static_cast<std::size_t>(-1);

  std::size_t Root(std::size_t group);
  void RunSegment(std::size_t begin, std::size_t end, unsigned jobs, TextStream& out,
                  TextStream& err);

  std::vector<Item> items_;
  std::vector<std::size_t> groups_;  // each group's parent; a root is its own
  std::map<std::string, std::size_t> group_of_key_;
};

// What a batch does with each demo, its messages on the streams it is given: a demo named on
// its own, one a folder's walk found, and a failure that is no demo's (a folder that cannot be
// listed or holds no project file).
struct BatchDemos {
  std::function<void(const std::string& name, TextStream& out, TextStream& err)> named;
  std::function<void(const ProjectFileListing& listing, const ProjectFile& file, TextStream& out,
                     TextStream& err)>
      listed;
  std::function<void(const std::string& name, const std::string& reason, TextStream& err)> failed;
};

// Queues the demos of `targets` (as a write takes them: a folder stands for the project files
// under it) into `batch`: each folder is listed now, and each demo tied to the others by the
// files it touches as they are found now (the write opens them again when its turn comes). A
// demo whose files cannot be told now runs alone. `demos` must last until the batch has run.
void QueueTargets(const std::vector<std::string>& targets, const ConfigurationTable& table,
                  const BatchDemos& demos, OrderedBatch& batch);

// The number of threads a write uses when no --jobs is given: the processors available.
unsigned DefaultJobs();

}  // namespace orva::cli
