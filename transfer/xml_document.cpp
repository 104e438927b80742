/*
 * Holds the parts of the document tree that are not inline: changing values, finding nodes, and
 * starting and finishing a build. Handles pair a document pointer with an array index, so each
 * query reads the document's flat arrays. A changed value is appended to the text storage and its
 * attribute record repointed, so the old bytes stay where they were. The builder parks nodes in a
 * pending array until their parent closes, and Finish moves the last of them over and gives the
 * document away.
 */
#include "xml_document.h"

#include <limits>
#include <stdexcept>

namespace orva::xml {
namespace {

// An empty result means the name is kept in the node's own record, which OtherNodeName then reads.
std::string_view KindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::kDocument:
      return "#document";
    case NodeKind::kText:
      return "#text";
    case NodeKind::kComment:
      return "#comment";
    case NodeKind::kCData:
      return "#cdata-section";
    case NodeKind::kElement:
    case NodeKind::kProcessingInstruction:
    case NodeKind::kDocumentType:
      break;
  }
  return {};
}

}  // namespace

// ---- Attribute

void Attribute::SetValue(std::string_view value) const {
  if (!document_) return;
  Document::AttributeData& stored = document_->attributes_[index_];
  const TextRef old = document_->AttributeValue(stored);
  const TextRef name = document_->AttributeName(stored);
  const TextRef added = document_->AppendText(value);
  // An attribute already in long form passes its slot in long_attributes_ for reuse; kLong here
  // means it has none.
  stored = document_->PackAttribute(name, added,
                                    stored.lengths == Document::AttributeData::kLong
                                        ? stored.name_offset
                                        : Document::AttributeData::kLong);
  // From now on SubtreeAsSaved gives nothing for every node, while StartTagAsSaved still serves
  // elements whose own values lie in the source.
  document_->values_changed_ = true;
  document_->totals_.value_bytes -= old.length;
  document_->totals_.value_bytes += added.length;
}

// ---- Node

std::string_view Node::OtherNodeName() const {
  const Document::NodeData& data = document_->nodes_[index_];
  std::string_view fixed = KindName(data.Kind());
  return fixed.empty() ? document_->View(data.Name()) : fixed;
}

Node Node::FirstChildNamed(std::string_view name) const {
  for (std::size_t i = 0, count = ChildCount(); i < count; ++i) {
    Node child = Child(i);
    if (child.NodeName() == name) return child;
  }
  return {};
}

// ---- Document

Document::Document() { nodes_.push_back(NodeData{}); }
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// The const_cast lets handles from a const document still reach SetValue.
Node Document::AsNode() const { return Node(const_cast<Document*>(this), 0); }

Node Document::Root() const {
  Node document = AsNode();
  for (std::size_t i = 0, count = document.ChildCount(); i < count; ++i) {
    Node child = document.Child(i);
    if (child.Kind() == NodeKind::kElement) return child;
  }
  return {};
}

TextRef Document::AppendText(std::string_view text) {
  // Offsets run on from the source: with 100 source bytes and 20 added, the next text gets offset
  // 120, which View reads at 20 in extra_.
  std::size_t offset = source_.size() + extra_.size();
  if (offset + text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("document text storage is full");
  }
  extra_.append(text);
  return TextRef{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())};
}

// ---- DocumentBuilder

DocumentBuilder::DocumentBuilder(TextBuffer source) {
  // Stopping at half the 32-bit range leaves the other half of the offsets for texts added later.
  if (source.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::length_error("document is too large");
  }
  document_.source_ = std::move(source);
}

void DocumentBuilder::FailTooMany() { throw std::length_error("document has too many nodes"); }
void DocumentBuilder::FailTooLarge() { throw std::length_error("document is too large"); }

void DocumentBuilder::AddText(TextRef text) { AddNode(NodeKind::kText, {}, text); }
void DocumentBuilder::AddCData(TextRef text) { AddNode(NodeKind::kCData, {}, text); }
void DocumentBuilder::AddComment(TextRef text) { AddNode(NodeKind::kComment, {}, text); }

void DocumentBuilder::AddProcessingInstruction(TextRef target, TextRef data) {
  AddNode(NodeKind::kProcessingInstruction, target, data);
}

void DocumentBuilder::AddDocumentType(TextRef name, TextRef declaration) {
  AddNode(NodeKind::kDocumentType, name, declaration);
}

Document DocumentBuilder::Finish() {
  while (!open_.empty()) CloseElement();
  // Only top-level nodes are still pending here. For a root a with one child b, b is at index 1, a
  // at 2, and the document's first_child becomes 2.
  CloseNode(document_.nodes_[0], 0);
  pending_.Clear();
  document_.nodes_.TrimToSize();
  document_.attributes_.TrimToSize();
  return std::move(document_);
}

// ---- lookups

int FindChildIndex(Node node, std::string_view name) {
  int result = -1;
  for (std::size_t i = 0, count = node.ChildCount(); i < count; ++i) {
    // No early exit, so the last match wins: children a, b, a give 2 for "a", where
    // FirstChildNamed takes the first.
    if (node.Child(i).NodeName() == name) result = static_cast<int>(i);
  }
  return result;
}

int FindItemIndex(Node node, std::string_view text) {
  int result = -1;
  for (std::size_t i = 0, count = node.ChildCount(); i < count; ++i) {
    Node child = node.Child(i);
    for (std::size_t j = 0, attributes = child.AttributeCount(); j < attributes; ++j) {
      if (child.AttributeAt(j).Value() == text) result = static_cast<int>(i);
    }
  }
  return result;
}

}  // namespace orva::xml
