// --size WxH: what the program takes as a window size and what it refuses.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/app/Options.h"
#include "tests/support/CaseNames.h"

namespace {

// Runs ParseWindowSize over a table of texts, each with the size it should give or nullopt where
// it must be refused. The name of a row becomes the name of its test, so it has to be unique and
// free of spaces and punctuation.
struct SizeCase {
  const char* name;
  const char* text;
  std::optional<WindowSize> expected;
};

class WindowSizeParsing : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeParsing, ReadsWidthByHeight) {
  const std::optional<WindowSize> size = ParseWindowSize(GetParam().text);
  // Stops here on a mismatch, so below a parsed size also means that `expected` holds one to
  // compare with.
  ASSERT_EQ(size.has_value(), GetParam().expected.has_value()) << GetParam().text;
  if (size) {
    EXPECT_EQ(size->width, GetParam().expected->width);
    EXPECT_EQ(size->height, GetParam().expected->height);
  }
}

using testing_support::PrintTo;

// 64 is accepted and 63 refused, which fixes the lower limit; 16385 is already too large. The
// Overflow row does not fit in 32 bits and must be refused, not wrapped round to some valid width.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizeParsing,
    ::testing::Values(SizeCase{"Portrait", "720x1280", WindowSize{720, 1280}},
                      SizeCase{"Landscape", "1920x1080", WindowSize{1920, 1080}},
                      SizeCase{"Smallest", "64x64", WindowSize{64, 64}}, SizeCase{"TooSmall", "63x640", std::nullopt},
                      SizeCase{"TooLarge", "720x16385", std::nullopt}, SizeCase{"OneSide", "720", std::nullopt},
                      SizeCase{"Empty", "", std::nullopt}, SizeCase{"CapitalX", "720X1280", std::nullopt},
                      SizeCase{"Negative", "-720x1280", std::nullopt},
                      SizeCase{"TrailingText", "720x1280px", std::nullopt},
                      SizeCase{"Spaces", "720 x 1280", std::nullopt},
                      SizeCase{"Overflow", "99999999999x1280", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
