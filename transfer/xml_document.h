// The project document: an XML tree held in a few flat arrays. Nodes and attributes are reached
// through small handles (Node, Attribute) that stay valid as long as their Document lives; the
// string views they hand out stay valid until the next SetValue on the same document.
//
// Storage: all texts live in one buffer (the file's own bytes, decoded in place by the reader)
// plus an append-only buffer for texts made later; each element's children and attributes are
// contiguous ranges, so "child i" and "attribute i" are O(1) and a node costs a few dozen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orva::xml {

enum class NodeKind : std::uint8_t {
  kDocument,
  kElement,
  kText,
  kComment,
  kProcessingInstruction,
  kCData,
  kDocumentType,
};

class Document;
class DocumentBuilder;

// A reference to a stretch of a document's text storage.
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// An attribute of an element; a default-constructed (null) handle stands for "none".
class Attribute {
 public:
  Attribute() = default;
  explicit operator bool() const { return document_ != nullptr; }

  std::string_view Name() const;
  std::string_view Value() const;
  // The whole value becomes `value`; the name and the place in the list stay.
  void SetValue(std::string_view value) const;

 private:
  friend class Node;
  Attribute(Document* document, std::uint32_t index) : document_(document), index_(index) {}
  Document* document_ = nullptr;
  std::uint32_t index_ = 0;
};

// A node of the tree; a default-constructed (null) handle stands for "none". Asking a null
// handle anything gives an empty answer (no children, no attributes, empty names).
class Node {
 public:
  Node() = default;
  explicit operator bool() const { return document_ != nullptr; }
  bool operator==(const Node& other) const = default;

  NodeKind Kind() const;
  // The tag name of an element, the target of a processing instruction, "#text", "#comment",
  // "#cdata-section", "#document", or the name a document type declares.
  std::string_view NodeName() const;
  // The content of a text node, comment, CDATA section, processing instruction (its data) or
  // document type declaration (everything after "<!DOCTYPE " up to its closing ">").
  std::string_view Text() const;

  std::size_t ChildCount() const;
  // The child at `index`, or a null handle when `index` is past the end.
  Node Child(std::size_t index) const;
  // The first child whose node name is `name`, or a null handle.
  Node FirstChildNamed(std::string_view name) const;

  // Only elements have an attribute list; other nodes have none at all.
  bool HasAttributeList() const { return Kind() == NodeKind::kElement; }
  std::size_t AttributeCount() const;
  // The attribute at `index` in start-tag order, or a null handle when there is none: asking
  // past the end never reads outside the list.
  Attribute AttributeAt(std::size_t index) const;

 private:
  friend class Document;
  friend class Attribute;
  Node(Document* document, std::uint32_t index) : document_(document), index_(index) {}
  Document* document_ = nullptr;
  std::uint32_t index_ = 0;
};

class Document {
 public:
  Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // The document node: its children are the top-level comments, processing instructions,
  // document type declaration and the one root element.
  Node AsNode() const;
  // The first child of the document that is an element; a null handle for an empty document.
  Node Root() const;
  // The version of the XML declaration ("1.0", "1.1"); none when the file had no declaration.
  const std::optional<std::string>& Version() const { return version_; }
  void SetVersion(std::optional<std::string> version) { version_ = std::move(version); }

  // The bytes behind a text reference.
  std::string_view View(TextRef ref) const;

 private:
  friend class Node;
  friend class Attribute;
  friend class DocumentBuilder;

  struct NodeData {
    TextRef name;                   // tag name, processing-instruction target, doctype name
    TextRef text;                   // text content; unused by elements
    std::uint32_t first_child = 0;  // into child_ids_
    std::uint32_t child_count = 0;
    std::uint32_t first_attribute = 0;  // into attributes_
    std::uint32_t attribute_count = 0;
    NodeKind kind = NodeKind::kDocument;
  };
  struct AttributeData {
    TextRef name;
    TextRef value;
  };

  TextRef AppendText(std::string_view text);

  std::string source_;                     // the loaded file's bytes, decoded in place
  std::string extra_;                      // texts added later; a TextRef past source_ points here
  std::vector<NodeData> nodes_;            // nodes_[0] is the document node
  std::vector<std::uint32_t> child_ids_;   // every node's children, one contiguous run each
  std::vector<AttributeData> attributes_;  // every element's attributes, one run each
  std::optional<std::string> version_;
};

// ---- the small accessors, inline: the reader, the writer and the lookups call them per node.

inline std::string_view Document::View(TextRef ref) const {
  // References past the loaded text point into the texts added later.
  const std::string& storage = ref.offset < source_.size() ? source_ : extra_;
  std::size_t offset = ref.offset < source_.size() ? ref.offset : ref.offset - source_.size();
  if (ref.length == 0) return {};
  return std::string_view(storage.data() + offset, ref.length);
}

inline std::string_view Attribute::Name() const {
  return document_ ? document_->View(document_->attributes_[index_].name) : std::string_view();
}

inline std::string_view Attribute::Value() const {
  return document_ ? document_->View(document_->attributes_[index_].value) : std::string_view();
}

inline NodeKind Node::Kind() const {
  return document_ ? document_->nodes_[index_].kind : NodeKind::kDocument;
}

inline std::string_view Node::Text() const {
  return document_ ? document_->View(document_->nodes_[index_].text) : std::string_view();
}

inline std::size_t Node::ChildCount() const {
  return document_ ? document_->nodes_[index_].child_count : 0;
}

inline Node Node::Child(std::size_t index) const {
  if (!document_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  if (index >= data.child_count) return {};
  return Node(document_, document_->child_ids_[data.first_child + index]);
}

inline std::size_t Node::AttributeCount() const {
  return document_ ? document_->nodes_[index_].attribute_count : 0;
}

inline Attribute Node::AttributeAt(std::size_t index) const {
  if (!document_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  if (index >= data.attribute_count) return {};
  return Attribute(document_, data.first_attribute + static_cast<std::uint32_t>(index));
}

// Builds a Document in file order: open an element, give it its attributes, add its children,
// close it. Used by the reader and by tests that need a tree without a file.
class DocumentBuilder {
 public:
  // `source` becomes the document's main text storage; TextRefs given to the builder may point
  // into it (after any in-place decoding the caller did).
  explicit DocumentBuilder(std::string source = {});

  // The main text storage, for in-place decoding while parsing. Its size must not change.
  std::string& Source() { return document_.source_; }
  // Copies `text` into the document's storage and returns its reference.
  TextRef Store(std::string_view text) { return document_.AppendText(text); }

  void OpenElement(TextRef name);
  // Adds an attribute to the element opened last; only before that element gets a child.
  void AddAttribute(TextRef name, TextRef value);
  void CloseElement();
  void AddText(TextRef text);
  void AddCData(TextRef text);
  void AddComment(TextRef text);
  void AddProcessingInstruction(TextRef target, TextRef data);
  void AddDocumentType(TextRef name, TextRef declaration);

  // How many elements are open (0 at the top level).
  std::size_t Depth() const { return open_.size(); }
  // The name of the element opened last, for its end tag.
  std::string_view OpenElementName() const;

  void SetVersion(std::optional<std::string> version) { document_.SetVersion(std::move(version)); }
  // Ends the build; elements still open are closed.
  Document Finish();

 private:
  struct OpenElementEntry {
    std::uint32_t node;
    std::size_t first_pending;
  };
  std::uint32_t AddNode(NodeKind kind, TextRef name, TextRef text);
  void CloseNode(std::uint32_t node, std::size_t first_pending);

  Document document_;
  std::vector<std::uint32_t> pending_children_;  // children of the open elements, innermost last
  std::vector<OpenElementEntry> open_;
};

// Index of the last child of `node` whose node name equals `name`, or -1 (also for a null node).
int FindChildIndex(Node node, std::string_view name);
// Index of the last child of `node` that has an attribute, under any name, whose value equals
// `text`, or -1. Children without an attribute list hold no match.
int FindItemIndex(Node node, std::string_view text);

}  // namespace orva::xml
