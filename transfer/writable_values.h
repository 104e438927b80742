// The check a configuration passes before it is written into a demo: every value must be one that
// the saved project file can carry so that it loads again.
#pragma once

#include <string>
#include <string_view>

#include "configuration_table.h"
#include "errors.h"

namespace orva {

// A value holding a character that a project file cannot hold, e.g.
// "TargetCPU: the value holds the control character 0x01, which a project file cannot hold".
class UnwritableValueError : public Error {
 public:
  UnwritableValueError(std::string_view key, unsigned char character);
  unsigned char Character() const { return character_; }

 private:
  unsigned char character_;
};

// True for the bytes a saved project file cannot carry: NUL and the other control characters
// below 0x20 except tab, LF and CR. They would be saved as character references, which an XML 1.0
// document may not hold, so the demo would not load again.
bool IsUnwritableByte(unsigned char byte);

// Throws UnwritableValueError for the first value of rows 1 to 7, in table order, that holds such
// a byte, naming its key and the first such byte in it. Bytes 0x80 and above all pass.
void CheckWritableValues(const ConfigurationTable& table);

}  // namespace orva
