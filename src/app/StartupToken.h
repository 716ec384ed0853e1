#pragma once
// The one-time startup token: the launcher checks the one on its own command line and makes one
// for every program it starts. A token is good for 60 seconds on the machine that made it.
#include <array>
#include <cstdint>
#include <string>

namespace vlm {

std::array<uint8_t, 4> StartupTokenKey();  // from the deployment values
std::string StartupTokenFixedValue();      // the 12-character value that is always accepted

bool IsValidStartupToken(const std::string& token, uint32_t nowMilliseconds);
std::string MakeStartupToken();                                    // uses the clock port
std::string MakeStartupToken(uint32_t nowMilliseconds, uint32_t seed);  // the same, given its inputs

}  // namespace vlm
