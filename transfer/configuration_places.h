// Where each value of the configuration table lives in a project file, and the two walks over
// those places: taking the values out of a document, and putting them into one. This is the one
// binding of keys to elements and attributes; reading and writing both go through FindPlace.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "configuration_table.h"
#include "xml_document.h"

namespace orva {

struct ConfigurationPlace {
  enum class Kind {
    // The last child of ProjectOptions/CustomData that has any attribute whose value is `name`.
    kCustomDataItem,
    // CompilerOptions, then its last child named `name`, then that one's last child named `leaf`.
    kCompilerOption,
  };
  Kind kind;
  std::string_view name;
  std::string_view leaf;  // empty for custom data items
  // The position of the attribute that holds the value, in start-tag order.
  std::size_t attribute;
};

inline constexpr ConfigurationPlace CustomDataItem(std::string_view text) {
  return {ConfigurationPlace::Kind::kCustomDataItem, text, {}, 1};
}
inline constexpr ConfigurationPlace CompilerOption(std::string_view group, std::string_view leaf) {
  return {ConfigurationPlace::Kind::kCompilerOption, group, leaf, 0};
}

// The places of rows 1 to 7, in table order.
inline constexpr std::array<ConfigurationPlace, kEntryCount> kRowPlaces = {
    CustomDataItem("BuildSystem"),
    CustomDataItem("NdkPath"),
    CustomDataItem("SdkPath"),
    CompilerOption("Target", "Filename"),
    CompilerOption("SearchPaths", "Libraries"),
    CompilerOption("CodeGeneration", "TargetCPU"),
    CompilerOption("Other", "CustomOptions"),
};

// Two items that only writing touches: the demo's minimum SDK level and its support flag.
inline constexpr ConfigurationPlace kMinSdkPlace = CustomDataItem("MinSdk");
inline constexpr ConfigurationPlace kSupportPlace = CustomDataItem("Support");

// The place of row 1 to 7.
inline constexpr const ConfigurationPlace& PlaceOfRow(int row) {
  return kRowPlaces[EntryIndex(row)];
}

// The attribute that holds `place`'s value in `document`, found afresh from the root element.
// A null handle when any step is missing, and also when the element found has no attribute at
// the place's position: such an element holds no value, and nothing is read or written there.
xml::Attribute FindPlace(const xml::Document& document, const ConfigurationPlace& place);

// Which of rows 1 to 7 have their place in a document: those whose FindPlace finds an attribute.
// A missing place is not an empty value, though reading gives its row the empty text.
struct HeldPlaces {
  std::array<bool, kEntryCount> rows{};  // by EntryIndex
  bool Holds(int row) const { return rows[EntryIndex(row)]; }
  bool Any() const;
  static HeldPlaces All() {
    HeldPlaces all;
    all.rows.fill(true);
    return all;
  }
};
HeldPlaces FindHeldPlaces(const xml::Document& document);

// Empties rows 1 to 7, then gives each row whose place is found the value held there.
void TakeConfiguration(const xml::Document& document, ConfigurationTable& table);

// Sets each found place of rows 1 to 7 to its row's value, in row order, then MinSdk and Support
// by the build system in row 1: exactly "Ant" gives "14" and "False", anything else "18" with
// Support left alone. Only attribute values change; nothing is added or removed.
void PutConfiguration(xml::Document& document, const ConfigurationTable& table);

// The attributes PutConfiguration wrote into, each a null handle where the place was not found:
// rows 1 to 7 by EntryIndex, then MinSdk and Support. An item is recognised by its values, so
// the place of a written value need not be found again afterwards.
struct WrittenPlaces {
  std::array<xml::Attribute, kEntryCount> rows;
  xml::Attribute min_sdk;
  xml::Attribute support;
};

// PutConfiguration, saying where it wrote.
WrittenPlaces PutConfigurationAt(xml::Document& document, const ConfigurationTable& table);

}  // namespace orva
