// The demos of one write, one after another or on several threads (batch_runner.h): each written
// (or with --dry-run shown) on its own, a failure reported and the batch going on, and all of them
// counted.
#pragma once

#include "text_stream.h"

#include "backup_files.h"
#include "configuration_table.h"
#include "write_call.h"

namespace orva::cli {

// Writes (or shows) `table` into every target of `call`, a folder standing for every project
// file under it, with `backups`; the report on `out`, failures on `err`. Gives the exit code.
int RunBatch(const WriteCall& call, const ConfigurationTable& table, const BackupPolicy& backups,
             TextStream& out, TextStream& err);

}  // namespace orva::cli
