#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurements/load_notes.h"

namespace hartmann::testing {

// Two readings noted the same lines: each one's number, kind and text, in order.
inline void ExpectSameNotedLines(const std::vector<NotedLine>& got,
                                 const std::vector<NotedLine>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("noted line " + std::to_string(k + 1));
    EXPECT_EQ(got[k].line, expected[k].line);
    EXPECT_EQ(got[k].kind, expected[k].kind);
    EXPECT_EQ(got[k].text, expected[k].text);
  }
}

}  // namespace hartmann::testing
