// The XML reader on arbitrary bytes: it must build some tree and never read outside the input.
// The tree is then written and read again, which also walks every node.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vlm::XmlDocument doc = vlm::XmlParseBuffer(data, size);
  if (!doc) return 0;
  const std::string text = vlm::XmlWriteText(doc.get(), u"UTF-8");
  vlm::XmlDocument again = vlm::XmlParseAnsi(text);
  if (again) {
    int n = 0;
    (void)vlm::XmlFindParam(again.get(), "param", "VersionNum");
    (void)vlm::XmlFindParamInt(doc.get(), "param", "x", n);
  }
  return 0;
}
