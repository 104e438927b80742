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

std::string_view Node::NodeName() const {
  if (!document_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  std::string_view fixed = KindName(data.kind);
  return fixed.empty() ? document_->View(data.name) : fixed;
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

std::uint32_t DocumentBuilder::AddNode(NodeKind kind, TextRef name, TextRef text) {
  if (document_.nodes_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("document has too many nodes");
  }
  auto id = static_cast<std::uint32_t>(document_.nodes_.size());
  Document::NodeData data;
  data.kind = kind;
  data.name = name;
  data.text = text;
  document_.nodes_.push_back(data);
  pending_children_.push_back(id);
  return id;
}

void DocumentBuilder::OpenElement(TextRef name) {
  std::uint32_t id = AddNode(NodeKind::kElement, name, {});
  Document::NodeData& data = document_.nodes_[id];
  data.first_attribute = static_cast<std::uint32_t>(document_.attributes_.size());
  open_.push_back(OpenElementEntry{id, pending_children_.size()});
}

void DocumentBuilder::AddAttribute(TextRef name, TextRef value) {
  document_.attributes_.push_back(Document::AttributeData{name, value});
  ++document_.nodes_[open_.back().node].attribute_count;
}

void DocumentBuilder::CloseNode(std::uint32_t node, std::size_t first_pending) {
  Document::NodeData& data = document_.nodes_[node];
  data.first_child = static_cast<std::uint32_t>(document_.child_ids_.size());
  data.child_count = static_cast<std::uint32_t>(pending_children_.size() - first_pending);
  document_.child_ids_.insert(
      document_.child_ids_.end(),
      pending_children_.begin() + static_cast<std::ptrdiff_t>(first_pending),
      pending_children_.end());
  pending_children_.resize(first_pending);
}

void DocumentBuilder::CloseElement() {
  if (open_.empty()) return;
  OpenElementEntry entry = open_.back();
  open_.pop_back();
  CloseNode(entry.node, entry.first_pending);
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
  return open_.empty() ? std::string_view()
                       : document_.View(document_.nodes_[open_.back().node].name);
}

Document DocumentBuilder::Finish() {
  while (!open_.empty()) CloseElement();
  CloseNode(0, 0);
  pending_children_.clear();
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
