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

// The same tree built node by node, its texts copied out of the file: a document whose start
// tags the reader never saw, so its saved form is what the records alone give. A loaded
// document must save to exactly those bytes, however much of it the writer copies from the file.
inline xml::Document CopiedTree(const xml::Document& document) {
  xml::DocumentBuilder builder;
  auto store = [&builder](std::string_view text) { return builder.Store(text); };
  struct Open {
    xml::Node node;
    std::size_t next_child;
  };
  std::vector<Open> open{{document.AsNode(), 0}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next_child == top.node.ChildCount()) {
      if (open.size() > 1) builder.CloseElement();
      open.pop_back();
      continue;
    }
    const xml::Node child = top.node.Child(top.next_child++);
    switch (child.Kind()) {
      case xml::NodeKind::kElement:
        builder.OpenElement(store(child.NodeName()));
        child.ForEachAttribute([&](std::string_view name, std::string_view value) {
          builder.AddAttribute(store(name), store(value));
        });
        open.push_back({child, 0});  // may move `top`
        break;
      case xml::NodeKind::kText:
        builder.AddText(store(child.Text()));
        break;
      case xml::NodeKind::kCData:
        builder.AddCData(store(child.Text()));
        break;
      case xml::NodeKind::kComment:
        builder.AddComment(store(child.Text()));
        break;
      case xml::NodeKind::kProcessingInstruction:
        builder.AddProcessingInstruction(store(child.NodeName()), store(child.Text()));
        break;
      case xml::NodeKind::kDocumentType:
        builder.AddDocumentType(store(child.NodeName()), store(child.Text()));
        break;
      case xml::NodeKind::kDocument:
        break;
    }
  }
  builder.SetVersion(document.Version());
  builder.SetSavedLineBreak(document.SavedLineBreak());
  return builder.Finish();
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
  if (xml::SaveToString(CopiedTree(document)) != saved) {
    return "the saved form differs from that of the same tree built node by node\n" + saved;
  }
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
