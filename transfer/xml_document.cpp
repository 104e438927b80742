#include "xml_document.h"

#include <limits>
#include <stdexcept>

namespace orva::xml {
namespace {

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
  document_->attributes_[index_].value = document_->AppendText(value);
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
  std::size_t offset = source_.size() + extra_.size();
  if (offset + text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("document text storage is full");
  }
  extra_.append(text);
  return TextRef{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())};
}

// ---- DocumentBuilder

DocumentBuilder::DocumentBuilder(std::string source) {
  if (source.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::length_error("document is too large");
  }
  document_.source_ = std::move(source);
}

void DocumentBuilder::AddNode(NodeKind kind, TextRef name, TextRef text) {
  // Every node but the document passes through pending_ once; counting it there bounds both.
  if (document_.nodes_.size() + pending_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("document has too many nodes");
  }
  if (name.length > Document::NodeData::kMaxNameLength) {
    throw std::length_error("document is too large");
  }
  Document::NodeData data;
  data.kind = static_cast<std::uint32_t>(kind);
  data.name_offset = name.offset;
  data.name_length = name.length;
  data.first = text.offset;
  data.count = text.length;
  pending_.push_back(data);
}

// Fills in `node` before the append, which may move the node array holding the document's own
// record.
void DocumentBuilder::CloseNode(Document::NodeData& node, std::size_t first_child) {
  node.first_child = static_cast<std::uint32_t>(document_.nodes_.size());
  node.child_count = static_cast<std::uint32_t>(pending_.size() - first_child);
  document_.nodes_.AppendTail(pending_, first_child);
}

void DocumentBuilder::OpenElement(TextRef name) {
  AddNode(NodeKind::kElement, name, {});
  pending_.back().first = static_cast<std::uint32_t>(document_.attributes_.size());
  open_.push_back(static_cast<std::uint32_t>(pending_.size() - 1));
}

void DocumentBuilder::AddAttribute(TextRef name, TextRef value) {
  document_.attributes_.push_back(Document::AttributeData{name, value});
  ++pending_[open_.back()].count;
}

void DocumentBuilder::CloseElement() {
  if (open_.empty()) return;
  const std::uint32_t element = open_.back();
  open_.pop_back();
  // The element's children are the records after its own; closing the element hands them to
  // the document and leaves the element itself pending as a child of its parent.
  CloseNode(pending_[element], element + 1);
  pending_.Truncate(element + 1);
}

void DocumentBuilder::AddText(TextRef text) { AddNode(NodeKind::kText, {}, text); }
void DocumentBuilder::AddCData(TextRef text) { AddNode(NodeKind::kCData, {}, text); }
void DocumentBuilder::AddComment(TextRef text) { AddNode(NodeKind::kComment, {}, text); }

void DocumentBuilder::AddProcessingInstruction(TextRef target, TextRef data) {
  AddNode(NodeKind::kProcessingInstruction, target, data);
}

void DocumentBuilder::AddDocumentType(TextRef name, TextRef declaration) {
  AddNode(NodeKind::kDocumentType, name, declaration);
}

std::string_view DocumentBuilder::OpenElementName() const {
  return open_.empty() ? std::string_view() : document_.View(pending_[open_.back()].Name());
}

Document DocumentBuilder::Finish() {
  while (!open_.empty()) CloseElement();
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
