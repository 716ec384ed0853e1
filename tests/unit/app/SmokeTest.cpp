/*
 * Checks that a token made at one time is valid at that time.
 */
#include <gtest/gtest.h>
#include "app/StartupToken.h"
TEST(Smoke, TokenRoundTrip) { EXPECT_TRUE(vlm::IsValidStartupToken(vlm::MakeStartupToken(5000, 1), 5000)); }
