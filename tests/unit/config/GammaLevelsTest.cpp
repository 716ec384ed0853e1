// The "Gamma=" line of the graphics ini for every one of the eleven levels, and the words around
// them.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/GraphicsIni.h"

namespace vlm {
namespace {

using namespace vocab;
using test::ConfigFixture;

std::string GammaLine(const std::string& text) {
  const size_t at = ("\n" + text).find("\nGamma=");
  if (at == std::string::npos) return "<none>";
  const size_t end = text.find_first_of("\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(ConfigFixture, GammaLineForEveryLevel) {
  const struct {
    int word;
    const char* line;
  } cases[] = {
      {Level0, "Gamma=2"},        {Level0 + 1, "Gamma=0.3"}, {Level0 + 2, "Gamma=0.47"}, {Level0 + 3, "Gamma=0.64"},
      {Level0 + 4, "Gamma=0.81"}, {Level5, "Gamma=1.0"},     {Level0 + 6, "Gamma=1.4"},  {Level0 + 7, "Gamma=1.8"},
      {Level0 + 8, "Gamma=2.2"},  {Level0 + 9, "Gamma=2.6"}, {Level10, "Gamma=3.0"},
      // Words just outside the levels take the Level5 factor.
      {Level0 - 1, "Gamma=1.0"},  {Level10 + 1, "Gamma=1.0"},
  };
  static_assert(Level10 - Level0 == 10 && Level5 - Level0 == 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    config.SetEnvironmentDefaults();
    config.Env(kGamma) = c.word;
    EXPECT_EQ(GammaLine(config.GraphicsIniText()), c.line);
  }
}

}  // namespace
}  // namespace vlm
