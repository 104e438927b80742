// Documents built in memory from a short description, for tests that check the model, the
// writer or the places apart from the reader:
//
//   Build({PI("pi", "data"), E("root", {{"a", "1"}}, {E("child"), T("text")})})
//
// Each node is built in the order given, attributes in list order, as the reader would.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xml_document.h"

namespace orva::test {

// A node of a tree to build: an element with attributes and children, or a leaf of another
// kind with its text.
struct Tree {
  xml::NodeKind kind;
  std::string name;  // tag, target, document type name
  std::string text;  // text, comment, data, declaration
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Tree> children;
};

inline Tree E(std::string name, std::vector<std::pair<std::string, std::string>> attributes = {},
              std::vector<Tree> children = {}) {
  return Tree{
      xml::NodeKind::kElement, std::move(name), {}, std::move(attributes), std::move(children)};
}
inline Tree E(std::string name, std::vector<Tree> children) {
  return E(std::move(name), {}, std::move(children));
}
inline Tree T(std::string text) { return Tree{xml::NodeKind::kText, {}, std::move(text), {}, {}}; }
inline Tree C(std::string text) {
  return Tree{xml::NodeKind::kComment, {}, std::move(text), {}, {}};
}
inline Tree CD(std::string text) {
  return Tree{xml::NodeKind::kCData, {}, std::move(text), {}, {}};
}
inline Tree PI(std::string target, std::string data = {}) {
  return Tree{xml::NodeKind::kProcessingInstruction, std::move(target), std::move(data), {}, {}};
}
inline Tree DT(std::string name, std::string declaration) {
  return Tree{xml::NodeKind::kDocumentType, std::move(name), std::move(declaration), {}, {}};
}

inline void Add(xml::DocumentBuilder& builder, const Tree& tree) {
  auto s = [&](const std::string& text) { return builder.Store(text); };
  switch (tree.kind) {
    case xml::NodeKind::kElement:
      builder.OpenElement(s(tree.name));
      for (const auto& [name, value] : tree.attributes) builder.AddAttribute(s(name), s(value));
      for (const Tree& child : tree.children) Add(builder, child);
      builder.CloseElement();
      break;
    case xml::NodeKind::kText:
      builder.AddText(s(tree.text));
      break;
    case xml::NodeKind::kComment:
      builder.AddComment(s(tree.text));
      break;
    case xml::NodeKind::kCData:
      builder.AddCData(s(tree.text));
      break;
    case xml::NodeKind::kProcessingInstruction:
      builder.AddProcessingInstruction(s(tree.name), s(tree.text));
      break;
    case xml::NodeKind::kDocumentType:
      builder.AddDocumentType(s(tree.name), s(tree.text));
      break;
    case xml::NodeKind::kDocument:
      break;
  }
}

// The document of `top_level`, with the version a declaration gave ("1.0" as in every project
// file; none as for a file without a declaration).
inline xml::Document Build(const std::vector<Tree>& top_level,
                           std::optional<std::string> version = "1.0") {
  xml::DocumentBuilder builder;
  builder.SetVersion(std::move(version));
  for (const Tree& tree : top_level) Add(builder, tree);
  return builder.Finish();
}

}  // namespace orva::test
