#include "configuration_places.h"

namespace orva {
namespace {

// The element at `index` among `parent`'s children; a null handle for -1.
xml::Node ChildAt(xml::Node parent, int index) {
  return index < 0 ? xml::Node() : parent.Child(static_cast<std::size_t>(index));
}

xml::Node FindElement(const xml::Document& document, const ConfigurationPlace& place) {
  xml::Node root = document.Root();
  switch (place.kind) {
    case ConfigurationPlace::Kind::kCustomDataItem: {
      xml::Node options = root.FirstChildNamed("ProjectOptions");
      xml::Node data = ChildAt(options, xml::FindChildIndex(options, "CustomData"));
      return ChildAt(data, xml::FindItemIndex(data, place.name));
    }
    case ConfigurationPlace::Kind::kCompilerOption: {
      xml::Node options = root.FirstChildNamed("CompilerOptions");
      xml::Node group = ChildAt(options, xml::FindChildIndex(options, place.name));
      return ChildAt(group, xml::FindChildIndex(group, place.leaf));
    }
  }
  return {};
}

xml::Attribute Put(xml::Document& document, const ConfigurationPlace& place,
                   std::string_view value) {
  xml::Attribute attribute = FindPlace(document, place);
  if (attribute) attribute.SetValue(value);
  return attribute;
}

}  // namespace

xml::Attribute FindPlace(const xml::Document& document, const ConfigurationPlace& place) {
  return FindElement(document, place).AttributeAt(place.attribute);
}

bool HeldPlaces::Any() const {
  for (bool held : rows) {
    if (held) return true;
  }
  return false;
}

HeldPlaces FindHeldPlaces(const xml::Document& document) {
  HeldPlaces held;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    held.rows[EntryIndex(row)] = static_cast<bool>(FindPlace(document, PlaceOfRow(row)));
  }
  return held;
}

void TakeConfiguration(const xml::Document& document, ConfigurationTable& table) {
  for (int row = kFirstRow; row <= kLastRow; ++row) table.SetValue(row, "");
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (xml::Attribute attribute = FindPlace(document, PlaceOfRow(row))) {
      table.SetValue(row, attribute.Value());
    }
  }
}

void PutConfiguration(xml::Document& document, const ConfigurationTable& table) {
  PutConfigurationAt(document, table);
}

WrittenPlaces PutConfigurationAt(xml::Document& document, const ConfigurationTable& table) {
  // Each place is looked up again after the writes before it: an item is recognised by its
  // values, so a value written into one item can make it the match for a later key.
  WrittenPlaces written;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    written.rows[EntryIndex(row)] = Put(document, PlaceOfRow(row), table.Value(row));
  }
  if (table.Value(kBuildSystemRow) == "Ant") {
    written.min_sdk = Put(document, kMinSdkPlace, "14");
    written.support = Put(document, kSupportPlace, "False");
  } else {
    written.min_sdk = Put(document, kMinSdkPlace, "18");
    // Left alone: its value is what the place holds now.
    written.support = FindPlace(document, kSupportPlace);
  }
  return written;
}

}  // namespace orva
