// The project document: an XML tree held in a few flat arrays. Nodes and attributes are reached
// through small handles (Node, Attribute) that stay valid as long as their Document lives; the
// string views they hand out stay valid until the next SetValue on the same document.
//
// Storage: all texts live in one buffer (the file's own bytes, decoded in place by the reader)
// plus an append-only buffer for texts made later. The children of each element are one
// contiguous run of the node array and its attributes one run of the attribute array, so
// "child i" and "attribute i" are O(1); a node costs 24 bytes and an attribute 12.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/text_buffer.h"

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

// The line break of a document's saved form: CR LF as the IDE writes it, or LF for a document
// loaded from a file whose every line end is LF alone, so that such a file keeps its line ends.
enum class LineBreak : std::uint8_t { kCrLf, kLf };

class Document;
class DocumentBuilder;

// A reference to a stretch of a document's text storage.
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// A growing array of plain records. It grows with realloc, which moves a large block by
// remapping its pages rather than copying them: a document of many nodes never holds its old
// and its new node array at the same time, and a finished one is trimmed to its size.
template <typename T>
class RecordArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  RecordArray() = default;
  RecordArray(RecordArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  RecordArray& operator=(RecordArray&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;
  ~RecordArray() { std::free(data_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T& back() { return data_[size_ - 1]; }

  void push_back(const T& record) {
    const T copy = record;  // `record` may live in this array, which growing moves
    if (size_ == capacity_) Reallocate(capacity_ < 16 ? 16 : capacity_ * 2);
    data_[size_++] = copy;
  }
  // Appends records [index, size()) of `from`.
  void AppendTail(const RecordArray& from, std::size_t index) {
    const std::size_t count = from.size_ - index;
    if (count == 0) return;
    if (capacity_ - size_ < count) Reallocate(std::max(size_ + count, capacity_ * 2));
    std::memcpy(data_ + size_, from.data_ + index, count * sizeof(T));
    size_ += count;
  }
  void Truncate(std::size_t size) { size_ = size; }
  void Clear() { *this = RecordArray(); }
  // Gives back the unused end; should the system refuse even that, the array stays as it was.
  void TrimToSize() {
    if (size_ == 0 || size_ == capacity_) return;
    if (void* block = std::realloc(data_, size_ * sizeof(T))) {
      data_ = static_cast<T*>(block);
      capacity_ = size_;
    }
  }

 private:
  void Reallocate(std::size_t capacity) {
    if (capacity > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    void* block = std::realloc(data_, capacity * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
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
  // Calls visit(name, value) for every attribute in start-tag order: the writer's way through
  // them, without a handle each.
  template <typename Visit>
  void ForEachAttribute(Visit&& visit) const;
  // Calls visit(name_length, value_length) for every attribute, from the records alone: what
  // the writer weighs before it writes a start tag.
  template <typename Visit>
  void ForEachAttributeLength(Visit&& visit) const;
  // An element's start tag as the file held it, from "<" up to its closing ">" or "/>", when
  // those bytes are exactly what the saved form writes for it and no value has changed since;
  // empty otherwise.
  std::string_view StartTagAsSaved() const;
  // The element's whole text as the file held it, from "<" to the end of its end tag (or "/>"),
  // when that is exactly what the saved form with CR LF line breaks writes for it at `depth`
  // (the elements around it) and no value in the document has changed since; empty otherwise.
  std::string_view SubtreeAsSaved(std::size_t depth) const;

 private:
  friend class Document;
  friend class Attribute;
  Node(Document* document, std::uint32_t index) : document_(document), index_(index) {}
  // NodeName of a node that is not an element.
  std::string_view OtherNodeName() const;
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
  // The line break its saved form uses; CR LF unless the reader found a file of LF line ends.
  LineBreak SavedLineBreak() const { return line_break_; }
  void SetSavedLineBreak(LineBreak line_break) { line_break_ = line_break; }

  // Sums over the whole tree, kept as it is built and changed, so that a writer can bound the
  // size of a saved form without walking the tree.
  struct Totals {
    std::size_t nodes = 0;  // the document node included
    std::size_t attributes = 0;
    std::size_t most_open = 0;    // the most elements open at once, around any node
    std::size_t name_bytes = 0;   // names of elements, attributes, targets and document types
    std::size_t value_bytes = 0;  // attribute values
    std::size_t text_bytes = 0;   // the texts of all other nodes
  };
  Totals GetTotals() const {
    Totals totals = totals_;
    totals.nodes = nodes_.size();
    totals.attributes = attributes_.size();
    return totals;
  }

  // The bytes behind a text reference.
  std::string_view View(TextRef ref) const;

 private:
  friend class Node;
  friend class Attribute;
  friend class DocumentBuilder;

  // Every field's meaning depends on the kind: an element has a name, children and attributes;
  // a text, comment or CDATA node only a text; a processing instruction and a document type a
  // name and a text; the document node only children.
  struct NodeData {
    // Names are shorter than the largest file read.
    static constexpr std::uint32_t kMaxNameLength = (std::uint32_t{1} << 27) - 1;
    // Set by the reader on an element whose start tag, up to its closing ">" or "/>", stands in
    // the file exactly as the saved form writes it: the writer then copies those bytes whole.
    static constexpr std::uint32_t kStartTagAsSaved = std::uint32_t{1} << 28;
    // Set by the reader on an element whose whole text, from its "<" to the end of its end tag,
    // stands in the file as the saved form with CR LF line breaks writes it.
    static constexpr std::uint32_t kSubtreeAsSaved = std::uint32_t{1} << 27;

    std::uint32_t name_offset = 0;
    // The name's length in the low 27 bits, then kSubtreeAsSaved and kStartTagAsSaved, the kind in
    // the top 3. Packed by hand rather than as bit-fields: a record built field by field on the
    // stack, as bit-fields are, was read back whole before its narrow stores had landed, which
    // stalled the reader at every node.
    std::uint32_t name_length_and_kind = 0;
    std::uint32_t first_child = 0;  // into nodes_
    std::uint32_t child_count = 0;
    // An element's attributes (first index into attributes_, count), else the node's text.
    std::uint32_t first = 0;
    std::uint32_t count = 0;

    NodeKind Kind() const { return static_cast<NodeKind>(name_length_and_kind >> 29); }
    TextRef Name() const { return TextRef{name_offset, name_length_and_kind & kMaxNameLength}; }
    TextRef Text() const {
      return Kind() == NodeKind::kElement ? TextRef{} : TextRef{first, count};
    }
  };
  // An attribute in 12 bytes, as most names and values are short: the two offsets and both
  // lengths in one word. One whose lengths do not fit (a name of 1,023 bytes or more, a value of
  // 4 MiB or more) is kept whole in long_attributes_, which `name_offset` then indexes.
  struct AttributeData {
    static constexpr std::uint32_t kNameBits = 10;
    static constexpr std::uint32_t kLong = ~std::uint32_t{0};  // no short form has it

    std::uint32_t name_offset = 0;
    std::uint32_t value_offset = 0;
    std::uint32_t lengths = 0;  // the name's in the low kNameBits, the value's above them
  };
  struct LongAttribute {
    TextRef name;
    TextRef value;
  };
  TextRef AttributeName(const AttributeData& attribute) const {
    if (attribute.lengths == AttributeData::kLong)
      return long_attributes_[attribute.name_offset].name;
    return TextRef{attribute.name_offset,
                   attribute.lengths & ((std::uint32_t{1} << AttributeData::kNameBits) - 1)};
  }
  TextRef AttributeValue(const AttributeData& attribute) const {
    if (attribute.lengths == AttributeData::kLong)
      return long_attributes_[attribute.name_offset].value;
    return TextRef{attribute.value_offset, attribute.lengths >> AttributeData::kNameBits};
  }
  // The record of an attribute named `name` with the value `value`; `long_index` is the long
  // form it may reuse, if it had one.
  AttributeData PackAttribute(TextRef name, TextRef value,
                              std::uint32_t long_index = AttributeData::kLong) {
    // Names below 1023 bytes, so that no short form has every bit of `lengths` set.
    constexpr std::uint32_t kNameLimit = (std::uint32_t{1} << AttributeData::kNameBits) - 1;
    constexpr std::uint32_t kValueLimit = std::uint32_t{1} << (32 - AttributeData::kNameBits);
    if (name.length < kNameLimit && value.length < kValueLimit) {
      return AttributeData{name.offset, value.offset,
                           name.length | value.length << AttributeData::kNameBits};
    }
    if (long_index == AttributeData::kLong) {
      long_index = static_cast<std::uint32_t>(long_attributes_.size());
      long_attributes_.push_back(LongAttribute{name, value});
    } else {
      long_attributes_[long_index] = LongAttribute{name, value};
    }
    return AttributeData{long_index, 0, AttributeData::kLong};
  }

  TextRef AppendText(std::string_view text);
  std::string_view StartTagAsSaved(const NodeData& data) const;

  TextBuffer source_;                      // the loaded file's bytes, decoded in place
  std::string extra_;                      // texts added later; a TextRef past source_ points here
  RecordArray<NodeData> nodes_;            // nodes_[0] is the document node
  RecordArray<AttributeData> attributes_;  // every element's attributes, one run each
  std::vector<LongAttribute> long_attributes_;
  std::optional<std::string> version_;
  LineBreak line_break_ = LineBreak::kCrLf;
  bool values_changed_ = false;  // by SetValue, since the file was read
  Totals totals_;                // its counts are the arrays' sizes
};

// ---- the small accessors, inline: the reader, the writer and the lookups call them per node.

inline std::string_view Document::View(TextRef ref) const {
  // References past the loaded text point into the texts added later.
  if (ref.length == 0) return {};
  if (ref.offset < source_.size()) return std::string_view(source_.data() + ref.offset, ref.length);
  return std::string_view(extra_.data() + (ref.offset - source_.size()), ref.length);
}

inline std::string_view Attribute::Name() const {
  if (!document_) return {};
  return document_->View(document_->AttributeName(document_->attributes_[index_]));
}

inline std::string_view Attribute::Value() const {
  if (!document_) return {};
  return document_->View(document_->AttributeValue(document_->attributes_[index_]));
}

inline NodeKind Node::Kind() const {
  return document_ ? document_->nodes_[index_].Kind() : NodeKind::kDocument;
}

inline std::string_view Node::NodeName() const {
  if (!document_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  // Element names are what the writer and the lookups ask for, once per element.
  if (data.Kind() == NodeKind::kElement) return document_->View(data.Name());
  return OtherNodeName();
}

inline std::string_view Node::Text() const {
  return document_ ? document_->View(document_->nodes_[index_].Text()) : std::string_view();
}

inline std::size_t Node::ChildCount() const {
  return document_ ? document_->nodes_[index_].child_count : 0;
}

inline Node Node::Child(std::size_t index) const {
  if (!document_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  if (index >= data.child_count) return {};
  return Node(document_, data.first_child + static_cast<std::uint32_t>(index));
}

inline std::size_t Node::AttributeCount() const {
  if (!document_) return 0;
  const Document::NodeData& data = document_->nodes_[index_];
  return data.Kind() == NodeKind::kElement ? data.count : 0;
}

inline Attribute Node::AttributeAt(std::size_t index) const {
  if (!document_) return {};
  if (index >= AttributeCount()) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  return Attribute(document_, data.first + static_cast<std::uint32_t>(index));
}

template <typename Visit>
void Node::ForEachAttribute(Visit&& visit) const {
  if (!document_) return;
  const Document::NodeData& data = document_->nodes_[index_];
  if (data.Kind() != NodeKind::kElement) return;
  for (std::uint32_t i = data.first, end = data.first + data.count; i != end; ++i) {
    const Document::AttributeData& attribute = document_->attributes_[i];
    visit(document_->View(document_->AttributeName(attribute)),
          document_->View(document_->AttributeValue(attribute)));
  }
}

inline std::string_view Document::StartTagAsSaved(const NodeData& data) const {
  if ((data.name_length_and_kind & NodeData::kStartTagAsSaved) == 0) return {};
  const TextRef name = data.Name();
  std::size_t end = std::size_t{name.offset} + name.length;
  for (std::uint32_t i = data.first, last = data.first + data.count; i != last; ++i) {
    const AttributeData& attribute = attributes_[i];
    // A long record keeps its offsets elsewhere; a value given since lies past the file's text.
    if (attribute.lengths == AttributeData::kLong || attribute.value_offset >= source_.size()) {
      return {};
    }
    end = std::size_t{attribute.value_offset} + (attribute.lengths >> AttributeData::kNameBits) +
          1;  // its closing quote
  }
  return std::string_view(source_.data() + name.offset - 1, end - name.offset + 1);
}

inline std::string_view Node::StartTagAsSaved() const {
  if (!document_) return {};
  return document_->StartTagAsSaved(document_->nodes_[index_]);
}

inline std::string_view Node::SubtreeAsSaved(std::size_t depth) const {
  if (!document_ || document_->values_changed_) return {};
  const Document::NodeData& data = document_->nodes_[index_];
  if ((data.name_length_and_kind & Document::NodeData::kSubtreeAsSaved) == 0) return {};
  // The text ends with the end tags along the chain of last children, each on a line of its own,
  // after the last of them, a childless element's "/>".
  const Document::NodeData* last = &data;
  std::size_t end_tags = 0;
  for (std::size_t level = depth; last->child_count != 0; ++level) {
    end_tags += 2 + 2 * level + 3 + last->Name().length;  // CR LF, indent, "</" name ">"
    last = &document_->nodes_[last->first_child + last->child_count - 1];
  }
  const std::string_view last_tag = document_->StartTagAsSaved(*last);
  if (last_tag.empty()) return {};
  const char* const begin = document_->source_.data() + data.name_offset - 1;
  const char* const end = last_tag.data() + last_tag.size() + 2 + end_tags;
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

template <typename Visit>
void Node::ForEachAttributeLength(Visit&& visit) const {
  if (!document_) return;
  const Document::NodeData& data = document_->nodes_[index_];
  if (data.Kind() != NodeKind::kElement) return;
  for (std::uint32_t i = data.first, end = data.first + data.count; i != end; ++i) {
    const Document::AttributeData& attribute = document_->attributes_[i];
    visit(std::size_t{document_->AttributeName(attribute).length},
          std::size_t{document_->AttributeValue(attribute).length});
  }
}

// Builds a Document in file order: open an element, give it its attributes, add its children,
// close it. Used by the reader and by tests that need a tree without a file.
class DocumentBuilder {
 public:
  // `source` becomes the document's main text storage; TextRefs given to the builder may point
  // into it (after any in-place decoding the caller did).
  explicit DocumentBuilder(TextBuffer source = {});

  // The main text storage, for in-place decoding while parsing. Its size must not change.
  TextBuffer& Source() { return document_.source_; }
  // Copies `text` into the document's storage and returns its reference.
  TextRef Store(std::string_view text) { return document_.AppendText(text); }

  void OpenElement(TextRef name);
  // Marks the start tag of the element opened last as standing in the source exactly as the
  // saved form writes it (see Node::StartTagAsSaved); only before that element closes.
  void MarkStartTagAsSaved() {
    pending_[open_.back()].name_length_and_kind |= Document::NodeData::kStartTagAsSaved;
  }
  // Marks the whole text of the element opened last as standing in the source as the saved form
  // writes it (see Node::SubtreeAsSaved), its start tag included; only before it closes.
  void MarkSubtreeAsSaved() {
    pending_[open_.back()].name_length_and_kind |=
        Document::NodeData::kSubtreeAsSaved | Document::NodeData::kStartTagAsSaved;
  }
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
  void SetSavedLineBreak(LineBreak line_break) { document_.SetSavedLineBreak(line_break); }
  // Ends the build; elements still open are closed.
  Document Finish();

 private:
  void AddNode(NodeKind kind, TextRef name, TextRef text);
  void CloseNode(Document::NodeData& node, std::size_t first_child);
  [[noreturn]] static void FailTooMany();
  [[noreturn]] static void FailTooLarge();

  Document document_;
  // Nodes whose parent is still open, in file order: an open element's children follow its own
  // record, so when it closes they are one run that moves into the document whole.
  RecordArray<Document::NodeData> pending_;
  std::vector<std::uint32_t> open_;  // the open elements' places in pending_, innermost last
};

// The builder's steps the reader takes for every node and attribute, inline.

inline void DocumentBuilder::AddNode(NodeKind kind, TextRef name, TextRef text) {
  // Every node but the document passes through pending_ once; counting it there bounds both.
  if (document_.nodes_.size() + pending_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    FailTooMany();
  }
  if (name.length > Document::NodeData::kMaxNameLength) FailTooLarge();
  Document::Totals& totals = document_.totals_;
  totals.name_bytes += name.length;
  totals.text_bytes += text.length;
  pending_.push_back(Document::NodeData{name.offset,
                                        name.length | static_cast<std::uint32_t>(kind) << 29, 0, 0,
                                        text.offset, text.length});
}

// Fills in `node` before the append, which may move the node array holding the document's own
// record.
inline void DocumentBuilder::CloseNode(Document::NodeData& node, std::size_t first_child) {
  node.first_child = static_cast<std::uint32_t>(document_.nodes_.size());
  node.child_count = static_cast<std::uint32_t>(pending_.size() - first_child);
  document_.nodes_.AppendTail(pending_, first_child);
}

inline void DocumentBuilder::OpenElement(TextRef name) {
  AddNode(NodeKind::kElement, name, {});
  pending_.back().first = static_cast<std::uint32_t>(document_.attributes_.size());
  open_.push_back(static_cast<std::uint32_t>(pending_.size() - 1));
  document_.totals_.most_open = std::max(document_.totals_.most_open, open_.size());
}

inline void DocumentBuilder::AddAttribute(TextRef name, TextRef value) {
  document_.totals_.name_bytes += name.length;
  document_.totals_.value_bytes += value.length;
  document_.attributes_.push_back(document_.PackAttribute(name, value));
  ++pending_[open_.back()].count;
}

inline std::string_view DocumentBuilder::OpenElementName() const {
  return open_.empty() ? std::string_view() : document_.View(pending_[open_.back()].Name());
}

inline void DocumentBuilder::CloseElement() {
  if (open_.empty()) return;
  const std::uint32_t element = open_.back();
  open_.pop_back();
  // The element's children are the records after its own; closing the element hands them to
  // the document and leaves the element itself pending as a child of its parent.
  CloseNode(pending_[element], element + 1);
  pending_.Truncate(element + 1);
}

// Index of the last child of `node` whose node name equals `name`, or -1 (also for a null node).
int FindChildIndex(Node node, std::string_view name);
// Index of the last child of `node` that has an attribute, under any name, whose value equals
// `text`, or -1. Children without an attribute list hold no match.
int FindItemIndex(Node node, std::string_view text);

}  // namespace orva::xml
