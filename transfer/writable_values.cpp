/*
 * Walks the configuration rows byte by byte and throws at the first byte a saved project file
 * cannot hold; an empty value passes.
 */
#include "writable_values.h"

namespace orva {
namespace {

std::string UnwritableValueMessage(std::string_view key, unsigned char character) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string message(key);
  message += ": the value holds the control character 0x";
  // The high half goes first, so 0x0B gives "0B"; the unsigned type keeps both indexes within 0 to
  // 15.
  message += kHex[character >> 4];
  message += kHex[character & 0x0F];
  message += ", which a project file cannot hold";
  return message;
}

}  // namespace

UnwritableValueError::UnwritableValueError(std::string_view key, unsigned char character)
    : Error(UnwritableValueMessage(key, character)), character_(character) {}

bool IsUnwritableByte(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

void CheckWritableValues(const ConfigurationTable& table) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    for (char c : table.Value(row)) {
      const auto byte = static_cast<unsigned char>(c);
      // Rows count from kFirstRow but the keys from 0, hence the subtraction.
      if (IsUnwritableByte(byte))
        throw UnwritableValueError(kConfigurationKeys[row - kFirstRow], byte);
    }
  }
}

}  // namespace orva
