#include "stored_values.h"

#include "errors.h"
#include "ini_file.h"
#include "text_bytes.h"

namespace orva {

void TStoredValue::SetName(std::string_view name) {
  if (!name.empty() && owner_.HasOtherNamed(this, name)) throw DuplicateNameError();
  name_ = name;
}

TStoredValue& TStoredValues::Add(std::string_view name) {
  // Checked before the item joins the list, so a refused name leaves the list as it was.
  if (!name.empty() && HasOtherNamed(nullptr, name)) throw DuplicateNameError();
  items_.push_back(std::unique_ptr<TStoredValue>(new TStoredValue(*this)));
  items_.back()->name_ = name;
  return *items_.back();
}

bool TStoredValues::HasOtherNamed(const TStoredValue* self, std::string_view name) const {
  for (const auto& item : items_) {
    if (item.get() != self && EqualsIgnoringAsciiCase(item->name_, name)) return true;
  }
  return false;
}

}  // namespace orva
