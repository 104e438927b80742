// The settings store's own list of values: each a name (the entry's key in the settings file)
// and a text value. Names are unique, ignoring the case of A-Z.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

class TStoredValues;

class TStoredValue {
 public:
  const std::string& Name() const { return name_; }
  // Throws DuplicateNameError when another value of the list already bears a non-empty `name`.
  void SetName(std::string_view name);

  const std::string& Value() const { return value_; }
  void SetValue(std::string_view value) { value_ = value; }

 private:
  friend class TStoredValues;
  explicit TStoredValue(TStoredValues& owner) : owner_(owner) {}

  TStoredValues& owner_;
  std::string name_;
  std::string value_;
};

class TStoredValues {
 public:
  TStoredValues() = default;
  // Items point back at their list, so a list is neither copied nor moved.
  TStoredValues(const TStoredValues&) = delete;
  TStoredValues& operator=(const TStoredValues&) = delete;

  // Appends a value named `name` with an empty value; a duplicate name is refused as in SetName.
  TStoredValue& Add(std::string_view name);

  std::size_t Count() const { return items_.size(); }
  TStoredValue& operator[](std::size_t index) { return *items_.at(index); }
  const TStoredValue& operator[](std::size_t index) const { return *items_.at(index); }

 private:
  friend class TStoredValue;
  // True when an item other than `self` (which may be null) bears `name`.
  bool HasOtherNamed(const TStoredValue* self, std::string_view name) const;

  std::vector<std::unique_ptr<TStoredValue>> items_;
};

}  // namespace orva
