#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/MessageBoxes.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "FakePorts.h"

namespace vlm {
namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

XmlDocument Parse(const std::string& s) { return XmlParseBuffer(s.data(), s.size()); }
std::string Write(const XmlDocument& d) { return XmlWriteText(d.get(), u"UTF-8"); }
std::string RoundTrip(const std::string& s) { return Write(Parse(s)); }

std::string Attrs(const XmlNode* e) {
  std::string out;
  for (const XmlAttribute* a = e->firstAttribute; a; a = a->next)
    out += a->name + (a->value ? "=" + *a->value : std::string("~")) + ";";
  return out;
}

TEST(XmlReader, ElementsAttributesTextsAndComments) {
  auto d = Parse(kDecl + "<a x=\"1\" y=\"two words\"/>");
  ASSERT_TRUE(d);
  const XmlNode* a = d->firstChild;
  ASSERT_TRUE(a && a->kind == XmlNodeKind::Element);
  EXPECT_EQ(*a->name, "a");
  EXPECT_EQ(Attrs(a), "x=1;y=two words;");
  EXPECT_EQ(a->firstChild, nullptr);
  EXPECT_EQ(a->nextSibling, nullptr);
  EXPECT_EQ(a->parent, d.get());
  EXPECT_EQ(a->firstAttribute->owner, a);
  EXPECT_EQ(Write(d), kDecl + "<a x=\"1\" y=\"two words\"/>\n");

  // A text of several words keeps only the first unless quoted; quotes are not written back.
  EXPECT_EQ(*Parse(kDecl + "<t>hello world</t>")->firstChild->text, "hello");
  EXPECT_EQ(RoundTrip(kDecl + "<t>\"hello world\"</t>"), kDecl + "<t>hello world</t>\n");

  // Attributes without "=" or without a quoted value keep no value; names may repeat.
  EXPECT_EQ(Attrs(Parse(kDecl + "<e a b= c=x a=\"2\"/>")->firstChild), "a~;b~;c~;x~;a=2;");

  // No escaping in either direction.
  EXPECT_EQ(RoundTrip(kDecl + "<e v=\"&amp;&lt;\">&gt;</e>"), kDecl + "<e v=\"&amp;&lt;\">&gt;</e>\n");
}

TEST(XmlReader, TextWithChildrenAndCommentsInLists) {
  auto d = Parse(kDecl + "<r>txt<c/><!-- note  here -->\n<d k=\"v\"></d></r>");
  const XmlNode* r = d->firstChild;
  EXPECT_EQ(*r->text, "txt");
  const XmlNode* c = r->firstChild;
  ASSERT_TRUE(c && c->nextSibling && c->nextSibling->nextSibling);
  EXPECT_EQ(c->nextSibling->kind, XmlNodeKind::Comment);
  EXPECT_EQ(*c->nextSibling->text, " note  here ");
  EXPECT_FALSE(c->nextSibling->name);
  EXPECT_EQ(*r->lastChild->name, "d");
  EXPECT_EQ(r->lastChild->previousSibling, c->nextSibling);
  // An element with a text is written with its text only.
  EXPECT_EQ(Write(d), kDecl + "<r>txt</r>\n");
}

TEST(XmlWriter, ByteExactLayoutWithCommentsTakenBack) {
  auto d = XmlCreateDocument();
  XmlNode* v = XmlAppendElement(d.get(), "Valmora");
  XmlNode* c = XmlAppendElement(v, "Config");
  XmlSetParam(XmlAppendElement(c, "param"), "VersionNum", "7.0.0");
  XmlAppendElement(c, std::nullopt)->kind = XmlNodeKind::Comment;
  c->lastChild->text = "after version";
  XmlNode* p = XmlAppendElement(c, "param");
  XmlAppendAttribute(p, "junk", "1");
  XmlSetParam(p, "Monitor", "CurrentMonitor");
  XmlAppendElement(v, "Empty", "");
  EXPECT_EQ(XmlWriteText(d.get(), u"UTF-8"),
            kDecl +
                "<Valmora>\n"
                "\t<Config>\n"
                "\t\t<param name=\"VersionNum\" value=\"7.0.0\"/>\t<!--after version-->\n"
                "\t\t<param name=\"Monitor\" value=\"CurrentMonitor\"/>\n"
                "\t</Config>\n"
                "\t<Empty></Empty>\n"
                "</Valmora>\n");
  // What is written reads back to the same tree, except that an empty text is not told from none.
  std::string expected = Write(d);
  expected.replace(expected.find("<Empty></Empty>"), 15, "<Empty/>");
  EXPECT_EQ(RoundTrip(Write(d)), expected);
}

TEST(XmlReader, DeclarationBomAndMalformedInput) {
  struct Case {
    std::string in, written;
  } cases[] = {
      {"<a/>", ""},                                             // no "?>": empty document
      {"\xEF\xBB\xBF" + kDecl + "<a/>", "<a/>\n"},              // the byte-order mark is dropped
      {"junk <x> \"?>\" ?><a/>", "<a/>\n"},                     // "?>" inside quotes is skipped whole
      {"<?xml / ? -- -?><a/>", "<a/>\n"},                       // stray delimiters still advance
      {"?><a><!-- open", "<a>\t<!-- open-->\n</a>\n"},          // comment without an end
      {"?><a v=\"open", "<a v=\"open\"/>\n"},                   // quoted string without an end
      {"?><a><b></x></a><c/>", "<a>\n\t<b/>\n</a>\n"},          // mismatched end tag is let pass
      {"?><a>t</a> trailing <b/>", "<a>t</a>\n"},               // a word ends the document's list
      {"?><a><</a><b/>", "<a/>\n<b/>\n"},                       // "<" without a name ends the list
      {std::string("?><a/>\0<b/>", 11), "<a/>\n"},              // the text ends at a zero byte
      {"?><a-b--c/>", "<a-b - -c/>\n"},                        // "--" ends a word, "-" does not
      {"?>\n\t<a\r\nk=\"v\"\t/>", "<a k=\"v\"/>\n"},            // all four blanks separate tokens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto d = Parse(c.in);
    ASSERT_TRUE(d);
    EXPECT_EQ(Write(d), kDecl + c.written);
  }
}

TEST(XmlReader, EveryByteEndsAWordOrNotWhereverItFalls) {
  // The reader looks at several bytes at a time: each byte value stands at each place of such a
  // step, with more text after it and at the very end of the text.
  const std::string stops = " \t\r\n<>/?=\"";
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    for (size_t n = 0; n < 12; ++n) {
      const std::string head = std::string(n, 'w') + "q";
      for (const bool more : {true, false}) {
        SCOPED_TRACE(testing::Message() << "byte " << b << ", after " << n << (more ? "" : ", at the end"));
        const std::string word = head + c + (more ? "z" : "");
        auto d = XmlParseAnsi("?><t>" + word + (more ? "</t>" : ""));
        ASSERT_TRUE(d && d->firstChild && d->firstChild->text);
        EXPECT_EQ(*d->firstChild->text, stops.find(c) != std::string::npos ? head : word);
      }
    }
  }
  // "--" ends a word, and a quote a quoted string, wherever they fall.
  for (size_t n = 0; n < 20; ++n) {
    const std::string word = std::string(n, 'x') + "-y";
    EXPECT_EQ(*XmlParseAnsi("?><t>" + word + "--z</t>")->firstChild->text, word);
    const std::string value = std::string(n, '\xA2') + "#!";  // bytes close to a quote that are none
    EXPECT_EQ(Attrs(XmlParseAnsi("?><e v=\"" + value + "\" w=\"1\"/>")->firstChild), "v=" + value + ";w=1;");
  }
}

TEST(XmlReader, AttributeLimitAndDeepNesting) {
  std::string many = "?><e";
  for (int i = 0; i < 120; ++i) many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  many += "><k/></e>";
  auto d = Parse(many);
  int count = 0;
  const XmlAttribute* last = nullptr;
  for (const XmlAttribute* a = d->firstChild->firstAttribute; a; a = a->next, ++count) last = a;
  EXPECT_EQ(count, kXmlMaxAttributes);
  EXPECT_EQ(last->name, "a98");
  ASSERT_TRUE(d->firstChild->firstChild);  // the rest of the element is still read
  EXPECT_EQ(*d->firstChild->firstChild->name, "k");

  // Nesting far beyond any stack: read, searched and released without recursion.
  std::string deep = "?>";
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "<p name=\"n\" value=\"deep\"/>";
  auto dd = Parse(deep);
  ASSERT_TRUE(dd);
  ASSERT_TRUE(XmlFindParam(dd.get(), "p", "n"));
  EXPECT_EQ(*XmlFindParam(dd.get(), "p", "n"), "deep");
}

TEST(XmlFind, PreOrderSearchAndTypedVariants) {
  auto d = Parse(kDecl +
                 "<r>"
                 "<x><param name=\"A\" value=\"deep\"/></x>"
                 "<param name=\"A\" value=\"shallow\"/>"
                 "<param name=\"B\"><param name=\"B\" value=\"inner\"/></param>"
                 "<param name=\"N\" value=\"  -42abc\"/><param name=\"Z\" value=\"abc\"/>"
                 "<other name=\"C\" value=\"no\"/>"
                 "</r>");
  EXPECT_EQ(*XmlFindParam(d.get(), "param", "A"), "deep");   // document order, grandchild first
  EXPECT_EQ(*XmlFindParam(d.get(), "param", "B"), "inner");  // a match without value goes on below
  EXPECT_EQ(XmlFindParam(d.get(), "param", "C"), nullptr);
  EXPECT_EQ(XmlFindParam(d->firstChild->firstChild->nextSibling, "param", "A"), nullptr);  // below only
  int n = 7;
  EXPECT_TRUE(XmlFindParamInt(d.get(), "param", "N", n));
  EXPECT_EQ(n, -42);
  EXPECT_TRUE(XmlFindParamInt(d.get(), "param", "Z", n));
  EXPECT_EQ(n, 0);
  n = 7;
  EXPECT_FALSE(XmlFindParamInt(d.get(), "param", "missing", n));
  EXPECT_EQ(n, 7);
  std::string s = "keep";
  EXPECT_FALSE(XmlFindParamString(d.get(), 64, "param", "missing", s));
  EXPECT_FALSE(XmlFindParamString(d.get(), 0, "param", "A", s));
  EXPECT_EQ(s, "keep");
  EXPECT_TRUE(XmlFindParamString(d.get(), 4, "param", "A", s));
  EXPECT_EQ(s, "dee");  // cut to fit a 4-byte buffer with its terminator
  EXPECT_EQ(XmlFirstChildElement(d->firstChild, "param"), d->firstChild->firstChild->nextSibling);
  EXPECT_EQ(*XmlGetAttribute(XmlNextSiblingElement(XmlFirstChildElement(d->firstChild, "param"), "param"), "name"),
            "B");
}

TEST(XmlFind, OneWalkLookupsGiveWhatEachSearchGives) {
  auto d = Parse(kDecl +
                 "<r>"
                 "<x><param name=\"A\" value=\"deep\"/></x>"
                 "<!-- c --><param name=\"A\" value=\"shallow\"/><x/>"
                 "<param name=\"B\"><param name=\"B\" value=\"inner\"/></param>"
                 "<param name=\"C\" value=\"1\"/><param name=\"C\" value=\"2\"/><param value=\"x\"/>"
                 "<y/><y/><other name=\"D\" value=\"no\"/>"
                 "</r>");
  const XmlNode* r = d->firstChild;
  // Short lists are compared one by one, long ones through a table; a name may come twice.
  const std::string_view shortNames[] = {"A", "B", "C", "D", "A", ""};
  const std::string_view longNames[] = {"p1", "C", "p2", "p3", "x", "p4", "B", "p5", "y", "A", "param", "other", "C", "z"};
  for (const auto names : {std::span<const std::string_view>(shortNames), std::span<const std::string_view>(longNames)}) {
    const XmlNameList list(names);
    std::vector<const std::string*> values(names.size());
    XmlFindParams(r, "param", list, values.data());
    std::vector<const XmlNode*> children(names.size());
    XmlFirstChildElements(r, list, children.data());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(values[i], XmlFindParam(r, "param", names[i])) << names[i];
      EXPECT_EQ(children[i], XmlFirstChildElement(r, names[i])) << names[i];
    }
  }
  const XmlNameList one(std::span<const std::string_view>(shortNames, 1));
  const std::string sentinel;
  const std::string* value = &sentinel;
  XmlFindParams(nullptr, "param", one, &value);
  EXPECT_EQ(value, nullptr);
}

TEST(XmlReader, UtfTextConvertedRunByRunAsAWhole) {
  // Japanese, cut sequences, stray continuation bytes, four-byte characters next to ASCII.
  const std::string pieces[] = {"a", "\xE3\x82\xAD", "\xE3\x82", "\x80", "\xF0\x9F\x8E\xAE", " ", "\xC3\xA9", "\xFF", "\"", "<"};
  uint32_t seed = 11;
  for (int round = 0; round < 100; ++round) {
    std::string text = kDecl + "<r v=\"";
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245 + 12345;
      text += pieces[(seed >> 16) % std::size(pieces)];
    }
    text += "\">x</r>";
    auto viaRuns = Parse(text);
    auto whole = XmlParseAnsi(Utf8ToAnsi(text));
    ASSERT_EQ(Write(viaRuns), Write(whole)) << text;
  }
}

TEST(XmlWriter, AnsiTextConvertedRunByRunAsAWhole) {
  // Double-byte characters with an ASCII and with a non-ASCII second byte, single-byte katakana,
  // a lone lead byte that takes whatever follows it (ASCII, another lead, the closing quote), a
  // lead byte with a second byte no character has, bytes no character starts with.
  const std::string pieces[] = {"a", " ", "\x83\x4C", "\x81\x5B", "\x82\xA0", "\xB1", "\x81", "\x80", "\xFD", "\x81\x20"};
  uint32_t seed = 7;
  for (int round = 0; round < 200; ++round) {
    std::string value;
    for (int i = 0; i < 10; ++i) {
      seed = seed * 1103515245 + 12345;
      value += pieces[(seed >> 16) % std::size(pieces)];
    }
    auto d = XmlCreateDocument();
    XmlSetParam(XmlAppendElement(d.get(), "param"), "n", value);
    ASSERT_EQ(XmlWriteUtf8(d.get(), u"UTF-8"), AnsiToUtf8(XmlWriteText(d.get(), u"UTF-8"))) << value;
  }
}

class XmlFiles : public ::testing::Test {
 protected:
  test::FakePlatform platform;
  test::TempDir dir;
};

TEST_F(XmlFiles, SaveAndLoadScrambledWithJapaneseText) {
  auto d = XmlCreateDocument();
  const std::string ansiName = Utf8ToAnsi("\xE5\x90\x8D\xE5\x89\x8D");  // 名前 in the ANSI code page
  XmlSetParam(XmlAppendElement(XmlAppendElement(d.get(), "List"), "param"), "Name", ansiName);
  const std::string path = dir.File("s.xml");
  ASSERT_TRUE(XmlSaveFile(path, d.get(), u"UTF-8", XmlScramble::Fixed));
  std::string raw = dir.Read("s.xml");
  ScrambleBytes(raw.data(), raw.data(), raw.size());
  EXPECT_EQ(raw, kDecl + "<List>\n\t<param name=\"Name\" value=\"\xE5\x90\x8D\xE5\x89\x8D\"/>\n</List>\n");

  auto back = XmlLoadFile(path, XmlScramble::Fixed);
  ASSERT_TRUE(back);
  EXPECT_EQ(*XmlFindParam(back.get(), "param", "Name"), ansiName);

  // Keyed files round-trip with their key; without it the declaration check fails loudly.
  ASSERT_TRUE(XmlSaveFile(path, d.get(), u"UTF-8", XmlScramble::Keyed, 0x12345678));
  EXPECT_TRUE(XmlFindParam(XmlLoadFile(path, XmlScramble::Keyed, 0x12345678).get(), "param", "Name"));
  EXPECT_TRUE(platform.boxes.shown.empty());
  auto wrongKey = XmlLoadFile(path, XmlScramble::Keyed, 0x1);
  ASSERT_TRUE(wrongKey);
  EXPECT_EQ(wrongKey->firstChild, nullptr);
  ASSERT_EQ(platform.boxes.shown.size(), 1u);
  EXPECT_EQ(platform.boxes.shown[0].caption, u"確認");
  EXPECT_EQ(platform.boxes.shown[0].text, kXmlDamagedPlayerListText);
  EXPECT_EQ(platform.boxes.shown[0].icon, BoxIcon::None);
}

TEST_F(XmlFiles, MissingEmptyAndUnwritableFiles) {
  EXPECT_FALSE(XmlLoadFile(dir.File("none.xml")));
  dir.Write("empty.xml", "");
  EXPECT_FALSE(XmlLoadFile(dir.File("empty.xml")));

  auto d = XmlCreateDocument();
  XmlAppendElement(d.get(), "a");
  EXPECT_FALSE(XmlSaveFile(std::string(), d.get()));
  EXPECT_FALSE(XmlSaveFile(dir.File("x.xml"), nullptr));
  // A missing folder writes nothing, silently, and says so.
  EXPECT_FALSE(XmlSaveFile(dir.File("nofolder/x.xml"), d.get()));
  EXPECT_FALSE(Sys().files->Exists(dir.File("nofolder/x.xml")));
  EXPECT_TRUE(platform.boxes.shown.empty());
  // A later save replaces the whole file; no temporary file is left beside it.
  dir.Write("x.xml", std::string(5000, 'z'));
  EXPECT_TRUE(XmlSaveFile(dir.File("x.xml"), d.get()));
  EXPECT_EQ(dir.Read("x.xml"), kDecl + "<a/>\n");
  EXPECT_EQ(Sys().files->ListFiles(dir.path()).size(), 2u);
}

}  // namespace
}  // namespace vlm
