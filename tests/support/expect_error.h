#pragma once

// Expected errors: a step that must fail, and what its error must say.
//
//   EXPECT_TRUE(test::ThrowsWith<FileError>([&] { WriteWholeFile(link, "x"); }, "link simbólico"));

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <string_view>

namespace vizod::test {

// Whether `step` throws an E whose text holds `part`; the failure says what happened instead
// (no error, another error, or the text that lacks the part).
template <class E, class Step>
::testing::AssertionResult ThrowsWith(Step&& step, std::string_view part) {
  try {
    step();
  } catch (const E& error) {
    if (std::string_view(error.what()).find(part) != std::string_view::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the error says \"" << error.what() << "\", without \"" << part << "\"";
  } catch (const std::exception& other) {
    return ::testing::AssertionFailure() << "another error: " << other.what();
  }
  return ::testing::AssertionFailure() << "no error";
}

}  // namespace vizod::test
