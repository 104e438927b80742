// Any bytes: loading must end in a document or a load error, never a crash or a hang. Bytes from
// 0x80 on are never refused as characters, UTF-8 or not; only control characters are. A loaded
// document's saved text must load again, and saving that must give the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace {

[[noreturn]] void Abort(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// A text node of spaces and line breaks only can only come from references (literal ones are
// dropped on loading). It is saved literally, so the saved text drops it on the next load: the
// one place where a first save and the next one may differ by design.
bool HasBlankText(const orva::xml::Document& document) {
  std::vector<orva::xml::Node> pending{document.AsNode()};
  while (!pending.empty()) {
    orva::xml::Node node = pending.back();
    pending.pop_back();
    if (node.Kind() == orva::xml::NodeKind::kText &&
        node.Text().find_first_not_of(" \n\r") == std::string_view::npos) {
      return true;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) pending.push_back(node.Child(i));
  }
  return false;
}

bool HasControlCharacter(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

orva::xml::Document LoadSaved(const std::string& saved) {
  try {
    return orva::xml::Parse(saved, "saved.lpi");
  } catch (const orva::XmlReadError& error) {
    Abort(error.what(), saved);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  orva::xml::Document document;
  try {
    document = orva::xml::Parse(input, "in.lpi");
  } catch (const orva::XmlReadError& error) {
    if (error.Reason() == "Invalid character" && !HasControlCharacter(input)) {
      Abort("refused a byte that is not a control character", error.what());
    }
    return 0;
  }
  const std::string saved = orva::xml::SaveToString(document);
  const std::string resaved = orva::xml::SaveToString(LoadSaved(saved));
  if (resaved == saved) return 0;
  if (!HasBlankText(document)) Abort("saving the loaded saved text changed it", saved);
  // After the blank text is gone, the saved form must hold still.
  if (orva::xml::SaveToString(LoadSaved(resaved)) != resaved) {
    Abort("saving the loaded saved text changed it", resaved);
  }
  return 0;
}
