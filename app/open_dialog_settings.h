// The file-open dialog's settings, as both transfer buttons use them. Toolkit-free: each front
// end shows a dialog built from these and writes the chosen full path back into file_name.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orva {

struct OpenDialogSettings {
  std::string title = "Open existing file";
  // The name the dialog proposes; after a confirmed run, the full path of the chosen file.
  std::string file_name = "controls.ctpr";
  // Alternating display names and patterns.
  std::string filter = "CodeTyphon Project|*.ctpr|Lazarus Project|*.lpi";
  int filter_index = 1;  // counts from 1
  std::string initial_dir;
  std::string default_ext;
  // The only options: a resizable dialog with the detailed file list. Existence of the file or
  // its folder is not demanded and only one file can be chosen.
  bool enable_sizing = true;
  bool view_detail = true;
};

// The filter as (display name, pattern) pairs; a trailing name without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter);

}  // namespace orva
