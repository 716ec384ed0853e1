// One table of UTF-8 sequences at the edges of validity, run through every decoder that feeds the
// XML reader, the login values and the conversions to code page 932. Overlong forms and encoded
// surrogates are invalid everywhere; an overlong "<" or quote never becomes markup.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakePorts.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"
#include "web/LoginPageReader.h"

namespace vlm::test {
namespace {

struct Sequence {
  const char* what;
  std::string bytes;
  std::optional<std::u16string> decoded;  // none: invalid
};

const std::vector<Sequence>& Table() {
  static const std::vector<Sequence> table = {
      {"ASCII <", "<", u"<"},
      {"overlong 2-byte <", "\xC0\xBC", std::nullopt},
      {"overlong 3-byte <", "\xE0\x80\xBC", std::nullopt},
      {"overlong 4-byte <", "\xF0\x80\x80\xBC", std::nullopt},
      {"overlong 2-byte quote", "\xC0\xA2", std::nullopt},
      {"overlong 3-byte quote", "\xE0\x80\xA2", std::nullopt},
      {"overlong 4-byte quote", "\xF0\x80\x80\xA2", std::nullopt},
      {"largest overlong 3-byte (U+07FF)", "\xE0\x9F\xBF", std::nullopt},
      {"smallest 3-byte (U+0800)", "\xE0\xA0\x80", u"\u0800"},
      {"largest overlong 4-byte (U+FFFF)", "\xF0\x8F\xBF\xBF", std::nullopt},
      {"smallest 4-byte (U+10000)", "\xF0\x90\x80\x80", u"\U00010000"},
      {"last before the surrogates (U+D7FF)", "\xED\x9F\xBF", u"\uD7FF"},
      {"encoded high surrogate", "\xED\xA0\x80", std::nullopt},
      {"encoded low surrogate", "\xED\xBF\xBF", std::nullopt},
      {"first after the surrogates (U+E000)", "\xEE\x80\x80", u"\uE000"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"past the largest code point", "\xF4\x90\x80\x80", std::nullopt},
      {"kana", "\xE3\x81\x82", u"あ"},
      {"3-byte sequence cut at the end", "\xE3\x81", std::nullopt},
      {"4-byte sequence cut at the end", "\xF0\x90\x80", std::nullopt},
      {"lone continuation byte", "\x80", std::nullopt},
  };
  return table;
}

// The replacing decoder gives one U+FFFD per byte of each invalid sequence in the table.
std::u16string Replaced(const Sequence& s) {
  return s.decoded ? *s.decoded : std::u16string(s.bytes.size(), u'\uFFFD');
}

// Decoders get exactly the bytes, in a buffer of their own size, so a read past the end is seen.
std::string_view Exact(std::vector<char>& holder, const std::string& bytes) {
  holder.assign(bytes.begin(), bytes.end());
  return {holder.data(), holder.size()};
}

TEST(Utf8Decoding, ReplacingAndStrictDecodersAgreeOnTheTable) {
  for (const Sequence& s : Table()) {
    SCOPED_TRACE(s.what);
    std::vector<char> holder;
    EXPECT_EQ(Utf8ToUtf16(Exact(holder, s.bytes)), Replaced(s));
    std::u16string strict = u"left over";
    EXPECT_EQ(StrictUtf8ToUtf16(Exact(holder, s.bytes), strict), s.decoded.has_value());
    EXPECT_EQ(strict, s.decoded.value_or(u""));
    uint32_t cp = 0;
    EXPECT_EQ(DecodeUtf8At(Exact(holder, s.bytes), 0, cp) == s.bytes.size(), s.decoded.has_value());
    // Between ASCII neighbours the sequence reads the same and the neighbours stay.
    EXPECT_EQ(Utf8ToUtf16("a" + s.bytes + "b"), u"a" + Replaced(s) + u"b");
  }
}

TEST(Utf8Decoding, ConversionToTheCodePageNeverMakesMarkupOfAnOverlongForm) {
  FakePlatform fake;
  for (const Sequence& s : Table()) {
    SCOPED_TRACE(s.what);
    const std::string ansi = Utf8ToAnsi(s.bytes);
    EXPECT_EQ(ansi, Sys().codePage->ToAnsi(Replaced(s)));
    if (!s.decoded) {
      EXPECT_EQ(ansi.find_first_of("<\"&>"), std::string::npos);
    }
  }
}

TEST(Utf8Decoding, XmlValuesCarryTheSequenceAsData) {
  FakePlatform fake;
  for (const Sequence& s : Table()) {
    SCOPED_TRACE(s.what);
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><p name=\"n\" value=\"x" + s.bytes +
                            "y\"/><t>x" + s.bytes + "y</t></r>\n";
    std::vector<char> holder(doc.begin(), doc.end());
    const XmlDocument d = XmlParseBuffer(holder.data(), holder.size());
    ASSERT_TRUE(d);
    const std::string expected = Sys().codePage->ToAnsi(u"x" + Replaced(s) + u"y");
    const std::string* value = XmlFindParam(d.get(), "p", "n");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, expected);
    // Still one root with two children, each without extra attributes: nothing became markup.
    const XmlNode* root = d->firstChild;
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->firstChild && root->firstChild->nextSibling);
    EXPECT_EQ(root->firstChild->nextSibling->nextSibling, nullptr);
    EXPECT_EQ(root->firstChild->firstAttribute->next->next, nullptr);
    // Only a real "<" opens an element in the text; an overlong one is data.
    if (!s.decoded) {
      EXPECT_EQ(root->firstChild->nextSibling->firstChild, nullptr);
    }
  }
}

class Recorder final : public LoginNotifier {
 public:
  std::optional<LoginResult> result;
  void OnLoginResult(const LoginResult& r) override { result = r; }
  void OnMakeCharacter() override {}
  void OnServerMessage(std::u16string_view) override {}
};

TEST(Utf8Decoding, LoginValuesTakeOnlyValidSequences) {
  FakePlatform fake;
  const std::u16string url = u"https://localhost:44300/oauth/sp/sso/vlmwin/login";
  for (const Sequence& s : Table()) {
    SCOPED_TRACE(s.what);
    // A value with an invalid sequence reads as empty: the session id is then missing.
    const std::string page = "<x-nrvlauth sid=\"s" + s.bytes + "\" lang=\"ja\">\n";
    std::vector<char> holder;
    Recorder r;
    ReadLoginResultFromPageText(url, Exact(holder, page), r);
    if (s.decoded) {
      ASSERT_TRUE(r.result);
      EXPECT_EQ(r.result->sid, u"s" + *s.decoded);
    } else {
      EXPECT_FALSE(r.result);
    }
  }
}

}  // namespace
}  // namespace vlm::test
