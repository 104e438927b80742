// The oracle of the project document's load and save, shared by its fuzz target and by the test
// that replays the fuzz corpus and the crash inputs kept in tests/data/.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::fuzz {

// A text node of spaces and line breaks only can only come from references (literal ones are
// dropped on loading). It is saved literally, so the saved text drops it on the next load: the
// one place where a first save and the next one may differ by design.
inline bool HasBlankText(const xml::Document& document) {
  std::vector<xml::Node> pending{document.AsNode()};
  while (!pending.empty()) {
    xml::Node node = pending.back();
    pending.pop_back();
    if (node.Kind() == xml::NodeKind::kText &&
        node.Text().find_first_not_of(" \n\r") == std::string_view::npos) {
      return true;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) pending.push_back(node.Child(i));
  }
  return false;
}

inline bool HasControlCharacter(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

// Any bytes: loading must end in a document or a load error, never a crash or a hang. Bytes from
// 0x80 on are never refused as characters, UTF-8 or not; only control characters are. A loaded
// document's saved text must load again, and saving that must give the same bytes. Empty when
// all holds, else what failed.
inline std::string LoadSaveFault(std::string_view input) {
  xml::Document document;
  try {
    document = xml::Parse(input, "in.lpi");
  } catch (const XmlReadError& error) {
    if (error.Reason() == "Invalid character" && !HasControlCharacter(input)) {
      return std::string("refused a byte that is not a control character\n") + error.what();
    }
    return {};
  }
  auto resave = [](const std::string& saved, std::string& again) -> std::string {
    try {
      again = xml::SaveToString(xml::Parse(saved, "saved.lpi"));
      return {};
    } catch (const XmlReadError& error) {
      return std::string("the saved text does not load\n") + error.what() + "\n" + saved;
    }
  };
  const std::string saved = xml::SaveToString(document);
  std::string resaved;
  if (std::string fault = resave(saved, resaved); !fault.empty()) return fault;
  if (resaved == saved) return {};
  if (!HasBlankText(document)) return "saving the loaded saved text changed it\n" + saved;
  // After the blank text is gone, the saved form must hold still.
  std::string third;
  if (std::string fault = resave(resaved, third); !fault.empty()) return fault;
  if (third != resaved) return "saving the loaded saved text changed it\n" + resaved;
  return {};
}

}  // namespace orva::fuzz
