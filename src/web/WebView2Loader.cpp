#include "web/WebView2Loader.h"

namespace vlm {

bool IsUsableRuntimeVersion(std::u16string_view version) {
  while (!version.empty() && version.back() == u'\0') version.remove_suffix(1);
  return !version.empty() && version != u"0.0.0.0";
}

}  // namespace vlm
