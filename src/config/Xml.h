#pragma once
// The launcher's own small XML dialect: a tree of element, comment and attribute nodes held in
// narrow strings of the ANSI code page, a tolerant token reader and a writer with a fixed layout.
//
// The dialect knows no entities, no escaping, no CDATA and no processing instructions other than
// the leading declaration. Settings travel as <param name="..." value="..."/> elements.
// Files on disk are UTF-8 (converted at the file boundary) and usually scrambled.
//
// Reader rules worth knowing when writing a file by hand:
//  - white space is space, tab, CR and LF; a word ends at white space, "<", ">", "/", "?", "--",
//    "=", a double quote or the end of input;
//  - an element text is one word, or a quoted string when it holds blanks or delimiters;
//  - a stray "/", "?" or "-" that starts no other token is read as a one-byte word, so the reader
//    always moves on;
//  - a comment or a quoted string without its end runs to the end of the input;
//  - an element keeps its first 99 attributes; further ones are read past and dropped;
//  - the text ends at the first zero byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vlm {

enum class XmlNodeKind : int32_t { Element = 1, Attribute = 2, Comment = 3, Document = 4 };

struct XmlNode;

struct XmlAttribute {
  XmlNodeKind kind = XmlNodeKind::Attribute;
  std::string name;
  XmlNode* document = nullptr;
  std::optional<std::string> value;  // none when the source had no quoted value
  XmlNode* owner = nullptr;
  XmlAttribute* next = nullptr;
  XmlAttribute* previous = nullptr;
};

// A document, element or comment. The document owns every node, attribute and string under it.
struct XmlNode {
  XmlNodeKind kind = XmlNodeKind::Element;
  std::optional<std::string> name;  // none for the document and for comments
  XmlNode* document = nullptr;
  std::optional<std::string> text;  // element text, or the comment's text
  XmlNode* firstChild = nullptr;
  XmlNode* lastChild = nullptr;
  XmlNode* parent = nullptr;
  XmlNode* nextSibling = nullptr;
  XmlNode* previousSibling = nullptr;
  XmlAttribute* firstAttribute = nullptr;
  XmlAttribute* lastAttribute = nullptr;
};

inline constexpr int kXmlMaxAttributes = 99;

// Frees the node blocks that destroyed documents left for the next one to reuse (the reading of
// one large file after another at start-up); later documents allocate afresh.
void XmlReleaseKeptBlocks();

// Releases the node, its subtree, its following siblings and theirs. Nodes live in blocks owned by
// their document, which go back when the document itself is destroyed: callers pass a document.
void XmlDestroy(XmlNode* node);

struct XmlDocumentDeleter {
  void operator()(XmlNode* document) const { XmlDestroy(document); }
};
using XmlDocument = std::unique_ptr<XmlNode, XmlDocumentDeleter>;

// How a file's bytes are scrambled on disk. Fixed: ScrambleBytes; Keyed: ScrambleBytesKeyed
// with the caller's key (the player list, which also checks its declaration line on load).
enum class XmlScramble { None, Fixed, Keyed };

// Building. Every node is appended under a node of a document made here or by the reader.
XmlDocument XmlCreateDocument();
XmlNode* XmlAppendElement(XmlNode* parent, std::optional<std::string_view> name,
                          std::optional<std::string_view> text = std::nullopt);
XmlAttribute* XmlAppendAttribute(XmlNode* element, std::string_view name,
                                 std::optional<std::string_view> value);
// Gives a freshly appended param element exactly name="name" value="value".
void XmlSetParam(XmlNode* element, std::string_view name, std::string_view value);

// Navigating.
const XmlNode* XmlFirstChildElement(const XmlNode* node, std::string_view name);
XmlNode* XmlFirstChildElement(XmlNode* node, std::string_view name);
const XmlNode* XmlNextSiblingElement(const XmlNode* node, std::string_view name);
// The value of the first attribute of that name; null when there is no such attribute or it has
// no value.
const std::string* XmlGetAttribute(const XmlNode* element, std::string_view name);

// The node after n in document order (pre-order) within the subtree below root, root itself not
// included; null after the last. Walks without recursion: from root->firstChild on.
inline const XmlNode* XmlNextInSubtree(const XmlNode* n, const XmlNode* root) {
  if (n->firstChild) return n->firstChild;
  while (n != root && !n->nextSibling) n = n->parent;
  return n == root ? nullptr : n->nextSibling;
}

// Searches the subtree below node in document order (pre-order) for an element named
// elementName whose name attribute is paramName and which has a value; returns that value.
const std::string* XmlFindParam(const XmlNode* node, std::string_view elementName, std::string_view paramName);
// As XmlFindParam, then atoi. False, number untouched, when not found.
bool XmlFindParamInt(const XmlNode* node, std::string_view elementName, std::string_view paramName, int& number);
// As XmlFindParam, then a copy into a caller buffer of size bytes: a longer value is cut to
// size - 1 bytes. False, out untouched, when not found or size is 0.
bool XmlFindParamString(const XmlNode* node, size_t size, std::string_view elementName,
                        std::string_view paramName, std::string& out);

// A fixed list of names for the one-walk lookups below; built once, kept by the reader.
class XmlNameList {
 public:
  explicit XmlNameList(std::span<const std::string_view> names);
  size_t size() const { return names_.size(); }
  std::string_view operator[](size_t i) const { return names_[i]; }
  // The first position that holds name; -1 when none does.
  int Find(std::string_view name) const;
  // The first position of the name at position i (i itself unless the name came before).
  int FirstOf(size_t i) const { return firstOf_[i]; }
  size_t DistinctCount() const { return distinct_; }
  bool HasRepeats() const { return distinct_ != names_.size(); }

 private:
  std::vector<std::string_view> names_;
  std::vector<int> firstOf_;
  size_t distinct_ = 0;
  std::unordered_map<std::string_view, int> index_;  // only for long lists
};

// In one walk of node's children: found[i] is what XmlFirstChildElement(node, names[i]) gives.
// found holds names.size() pointers.
void XmlFirstChildElements(const XmlNode* node, const XmlNameList& names, const XmlNode** found);
// In one walk of the subtree below node: values[i] is what XmlFindParam(node, elementName,
// paramNames[i]) gives. values holds paramNames.size() pointers.
void XmlFindParams(const XmlNode* node, std::string_view elementName, const XmlNameList& paramNames,
                   const std::string** values);

// Reading. Null when the file cannot be read or is empty. With Keyed, a text that does not begin
// with the declaration line shows the damaged-player-list notice and gives an empty document.
XmlDocument XmlLoadFile(const std::string& path, XmlScramble scramble = XmlScramble::None, uint32_t key = 0);
XmlDocument XmlLoadFile(const std::u16string& path, XmlScramble scramble = XmlScramble::None, uint32_t key = 0);
// Parses UTF-8 bytes held in memory (with or without a byte-order mark).
XmlDocument XmlParseBuffer(const void* bytes, size_t length);
// Parses text that is already in the ANSI code page (no conversion, no byte-order mark check).
XmlDocument XmlParseAnsi(std::string_view ansi);

// Writing. The text of a document exactly as it is saved, in the ANSI code page, before the UTF-8
// conversion and scrambling.
std::string XmlWriteText(const XmlNode* document, std::u16string_view encoding);
// The same text as the UTF-8 bytes that go to the file (before scrambling).
std::string XmlWriteUtf8(const XmlNode* document, std::u16string_view encoding);
// Saves the document as UTF-8 (no byte-order mark), scrambled as asked, replacing the file
// atomically. True when the file was written. False without a path or document, when the file's
// folder is missing (nothing is written and nothing is shown) and when the write fails (an
// "Error" box names the file; the old file stays whole).
bool XmlSaveFile(const std::string& path, const XmlNode* document, std::u16string_view encoding = u"UTF-8",
                 XmlScramble scramble = XmlScramble::None, uint32_t key = 0);
bool XmlSaveFile(const std::u16string& path, const XmlNode* document, std::u16string_view encoding = u"UTF-8",
                 XmlScramble scramble = XmlScramble::None, uint32_t key = 0);

inline constexpr char kXmlDeclarationUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr char16_t kXmlDamagedPlayerListText[] =
    u"壊れたプレイヤーリストファイルを検出し、データを作り直しました。\n"
    u"お手数ですが、もう一度、「新規プレイヤー追加」から\n"
    u"プレイヤーを登録してください。\n\n"
    u"※登録した後、オフラインモードの最初のシナリオはスキップできます。";
inline constexpr char16_t kXmlDamagedPlayerListCaption[] = u"確認";

}  // namespace vlm
