/*
 * Supplies the host build's system opener, which refuses every address, so nothing is ever opened.
 */
#include "web/OpenExternal.h"

namespace vlm {
namespace {

class NoOpener final : public ExternalOpener {
 public:
  bool Open(std::u16string_view) override { return false; }
};

}  // namespace

ExternalOpener& SystemExternalOpener() {
  static NoOpener opener;
  return opener;
}

}  // namespace vlm
