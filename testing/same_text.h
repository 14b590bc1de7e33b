// Comparing long texts in tests. gtest's EXPECT_EQ on two strings of
// megabytes builds a line diff whose memory grows without bound when they
// differ; this reports the first differing line and the sizes instead.
#pragma once

#include <gtest/gtest.h>

#include <string>

::testing::AssertionResult same_text(const std::string& expected, const std::string& actual);
