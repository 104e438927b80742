// The text encodings a settings file may come in. The model always holds UTF-8; a file is decoded
// once when read and encoded again, with its byte-order mark, when written.
#pragma once

#include <string>
#include <string_view>

namespace orva {

enum class TextEncoding {
  kUtf8,     // no byte-order mark: read as UTF-8 (also what a new file gets)
  kUtf8Bom,  // EF BB BF
  kUtf16Le,  // FF FE
  kUtf16Be,  // FE FF
};

// The encoding a file's leading bytes announce; no mark means UTF-8.
TextEncoding DetectEncoding(std::string_view bytes);

// The file's text as UTF-8, without the byte-order mark. UTF-8 bytes pass through unchanged,
// valid or not. In UTF-16 a lone surrogate becomes its three-byte form so that it is written back
// as it was; a stray last byte of an odd-length file becomes U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

// The bytes of UTF-8 `text` in `encoding`, byte-order mark included. A text that UTF-16 cannot
// carry as it is (bytes that are not UTF-8) is written as UTF-8 with a byte-order mark instead,
// so that nothing is lost; the file is then read back as UTF-8.
std::string EncodeText(std::string_view text, TextEncoding encoding);

}  // namespace orva
