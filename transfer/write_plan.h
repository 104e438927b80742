// The plan of one write into a demo: every check the write makes, in its order and with its
// errors, and everything it computes. The write carries a plan out; the dry run shows one, so
// the two cannot come to differ in what they check or find.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "configuration_places.h"
#include "configuration_table.h"
#include "demo_files.h"
#include "sdk_location_file.h"
#include "xml_writer.h"

namespace orva {

// The value at one place the write touches, as a document holds it.
struct PlaceValue {
  bool found = false;
  std::string value;
  bool operator==(const PlaceValue&) const = default;
};

// The values of every place the write touches, as a document holds them at one moment.
struct PlaceValues {
  std::array<PlaceValue, kRowPlaces.size()> rows;  // by EntryIndex
  PlaceValue min_sdk;
  PlaceValue support;
  bool operator==(const PlaceValues&) const = default;
};

// How the saved form stands to the project file's old bytes.
enum class SavedChange : std::uint8_t {
  kUnchanged,     // byte for byte the old file
  kLineEndsOnly,  // the old file with every line end made CR LF, as mixed line ends are saved
  kChanged,       // anything else, also an old file that could not be read
};

// What a plan is made for.
enum class PlanUse : std::uint8_t {
  // To be shown: nothing is created, opened for writing or changed. Where the write would open
  // a file for writing, the plan asks whether it may (platform::ProbeReplaceFile) and throws the
  // write's error; the saved form is kept in memory and compared with the old file.
  kShow,
  // To be carried out: the new project file is written out beside the old one, and the new
  // local.properties made ready beside its own; neither is in place yet.
  kWrite,
};

struct WritePlan {
  PlaceValues before;  // in the project file as loaded
  PlaceValues after;   // at the places the write put the table into, once it is in

  // The saved project file. Shown: its bytes and how they stand to the old file's.
  std::string saved;
  SavedChange project_change = SavedChange::kChanged;
  // Written: staged beside the old file.
  std::optional<xml::StagedSave> staged_project;

  // local.properties. Shown: what the write would find and make of it. Written: staged beside
  // the old file, which Properties() then gives from.
  SdkLocationMerge shown_properties;
  std::optional<SdkLocationFileWrite> staged_properties;

  // The old local.properties (whether it is there, its bytes) and what takes its place.
  const SdkLocationMerge& Properties() const {
    return staged_properties ? staged_properties->Merge() : shown_properties;
  }
  // A shown plan: true when the write would leave both files byte for byte as they are, which
  // needs a local.properties there already.
  bool ChangesNothing() const;
};

// The demo that a write into the project file `file_name` (a full name) goes to, after the
// write's first checks: the table's values (UnwritableValueError), then the name: nothing for
// an empty name or one that is not an existing file. Throws OpenDemoFiles' errors.
std::optional<DemoFiles> DemoToWrite(const std::string& file_name, const ConfigurationTable& table);

// The plan of writing `table` into `demo`, for `use`, in the write's order: the values are
// checked, the project file loaded and the table put in, the saved form made (its size, then
// the project file), then local.properties opened or probed, read and merged. Throws the first
// error the write would give; nothing has then changed.
WritePlan PlanWrite(const DemoFiles& demo, const ConfigurationTable& table, PlanUse use);

}  // namespace orva
