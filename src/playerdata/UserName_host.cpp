// The host stands in for GetUserNameA with the environment, so tests and the host vlmtool can
// pick any name.
#include "platform/Platform.h"
#include "playerdata/UserName.h"

namespace vlm {
namespace {

class EnvironmentUserName final : public UserNamePort {
 public:
  std::string Name() override {
    for (const char16_t* var : {u"VLM_USER_NAME", u"USER", u"USERNAME"}) {
      auto v = Sys().environment->Get(var);
      if (v && !v->empty()) return Sys().codePage->ToAnsi(*v);
    }
    return "";
  }
};

}  // namespace

UserNamePort& DefaultUserNamePort() {
  static EnvironmentUserName port;
  return port;
}

}  // namespace vlm
