// JSON text for the companion's JSON Lines: string literals in which no byte can break a line or
// reach the terminal as a control, and objects written one field at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orva::cli::json {

// A JSON string literal of `text`. Well-formed UTF-8 is kept as it is, except that every control
// character (C0, DEL and C1), U+2028 and U+2029 are written as \uXXXX ('"', '\\', \n, \r and \t
// by their short escapes), so that the literal stays on one line and sends the terminal nothing.
// Each byte that is not part of well-formed UTF-8 is written as \ufffd and sets `lossy`.
std::string String(std::string_view text, bool& lossy);

// `bytes` in base64 (RFC 4648, the standard alphabet, padded with '=').
std::string Base64(std::string_view bytes);

// One JSON object, written field by field in the order given: {"a": 1, "b": "x"}.
class Object {
 public:
  // A field that holds bytes from a file or a name: the JSON string; where the bytes are not
  // UTF-8, also `name`_base64 with the exact bytes.
  Object& Text(std::string_view name, std::string_view bytes);
  // The same, or null when there is no text.
  Object& TextOrNull(std::string_view name, const std::optional<std::string_view>& bytes);
  Object& Bool(std::string_view name, bool value);
  Object& Number(std::string_view name, std::int64_t value);
  Object& Null(std::string_view name);
  // A field whose value is JSON text made elsewhere (an object, an array).
  Object& Json(std::string_view name, std::string_view json);

  std::string Done() const { return "{" + fields_ + "}"; }

 private:
  void Name(std::string_view name);
  std::string fields_;
};

// A JSON array of values that are JSON text already: [a, b].
class Array {
 public:
  Array& Add(std::string_view json);
  std::string Done() const { return "[" + items_ + "]"; }

 private:
  std::string items_;
};

}  // namespace orva::cli::json
