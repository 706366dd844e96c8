#pragma once
// Readable names for table-driven tests. A row with a `name` prints as that name in
// test lists and failures instead of its bytes, once the test file says
// `using testing_support::PrintTo;` beside its rows, and `NameOfRow` names each
// case after it ("top-left corner" becomes TopLeftCorner).
#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

template <class Row>
concept NamedRow = requires(const Row& row) {
  std::string(row.name);
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Letters and digits kept, each word capitalised, everything else dropped.
inline std::string CaseName(const std::string& text) {
  std::string name;
  bool wordStart = true;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name.empty() ? "Case" : name;
}

struct NameOfRow {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace testing_support
