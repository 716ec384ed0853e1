// The reader copies short names and values as a fixed number of bytes cut to length: it must never
// read past the end of the text it was given. Every prefix of a document of short tokens is parsed
// from a heap block of exactly its size (AddressSanitizer reports any byte read beyond it), and
// the tokens read are the bytes of the text, never what lies after them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/Xml.h"

namespace vlm {
namespace {

TEST(XmlShortCopy, TokensAtTheVeryEndOfTheTextAreReadWithinIt) {
  const std::string doc =
      "<?xml version=\"1.0\"?><a b=\"c\" dd=\"\" e><f>g</f><h i=\"jklmnopqrstuvwxyz0123\"/><k>\"l m\"</k><n";
  for (size_t n = 0; n <= doc.size(); ++n) {
    auto block = std::make_unique<char[]>(n ? n : 1);
    std::memcpy(block.get(), doc.data(), n);
    const XmlDocument d = XmlParseBuffer(block.get(), n);
    if (!d) continue;
    // Every name, value and text is a piece of the text: short ones are cut to their length.
    for (const XmlNode* e = d->firstChild; e; e = XmlNextInSubtree(e, d.get())) {
      if (e->name) EXPECT_NE(std::string_view(doc.data(), n).find(*e->name), std::string::npos) << n;
      if (e->text) EXPECT_NE(std::string_view(doc.data(), n).find(*e->text), std::string::npos) << n;
      for (const XmlAttribute* a = e->firstAttribute; a; a = a->next) {
        EXPECT_NE(std::string_view(doc.data(), n).find(a->name), std::string::npos) << n << " " << a->name;
        if (a->value) EXPECT_NE(std::string_view(doc.data(), n).find(*a->value), std::string::npos) << n;
      }
    }
  }
  // The whole document: each token exactly.
  const XmlDocument d = XmlParseBuffer(doc.data(), doc.size());
  ASSERT_TRUE(d);
  const XmlNode* a = XmlFirstChildElement(d.get(), "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(*XmlGetAttribute(a, "b"), "c");
  EXPECT_EQ(*XmlGetAttribute(a, "dd"), "");
  const XmlNode* h = XmlFirstChildElement(a, "h");
  ASSERT_TRUE(h);
  EXPECT_EQ(*XmlGetAttribute(h, "i"), "jklmnopqrstuvwxyz0123");
  EXPECT_EQ(*XmlFirstChildElement(a, "f")->text, "g");
  EXPECT_EQ(*XmlFirstChildElement(a, "k")->text, "l m");
}

}  // namespace
}  // namespace vlm
