#include "info/info_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace bio {
namespace {

constexpr std::size_t kMaxLineLength = 82;

// Characters, not bytes: UTF-8 continuation bytes do not start a character.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // A continuation byte has the top bits 10: "ä" is C3 A4, of which C3 counts and A4 does not.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

// The paragraph as running text: lines joined by a blank, words split at a line end rejoined.
std::string Paragraph() {
  std::string text;
  for (std::size_t i = 1; i < kInfoLineCount; ++i) {
    // "Bio-" followed by "rhythmus" gives "Biorhythmus"; every hyphen at a line end is taken for
    // such a split.
    if (!text.empty() && text.back() == '-') {
      text.pop_back();
    } else if (!text.empty()) {
      text += ' ';
    }
    text += InfoLines()[i];
  }
  return text;
}

TEST(InfoTextTest, HeadingIsIndentedBy27Blanks) {
  const std::string_view heading = InfoLines()[0];
  EXPECT_EQ(heading.find_first_not_of(' '), 27u);
  // Compares to the end of the line, so trailing blanks fail too.
  EXPECT_EQ(heading.substr(27), "*** THEORIE ZUM BIORHYTHMUS ***");
}

TEST(InfoTextTest, ParagraphLinesAreFilledUpTo82Characters) {
  for (std::size_t i = 1; i < kInfoLineCount; ++i) {
    const std::string_view line = InfoLines()[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + std::string(line));
    EXPECT_LE(CharacterCount(line), kMaxLineLength);
    // Must stay ahead of front() and back(), which are undefined on an empty view.
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    // The last line may be short, as the paragraph ends there.
    if (i + 1 < kInfoLineCount) {
      EXPECT_GE(CharacterCount(line), 75u) << "ragged line";
    }
  }
  // The count itself must not take an umlaut for two characters.
  EXPECT_EQ(CharacterCount("Abstände"), 8u);
}

TEST(InfoTextTest, WordsSplitAtALineEndCarryAHyphenAndContinueInLowerCase) {
  // Stops one line early because the body reads line i + 1.
  for (std::size_t i = 1; i + 1 < kInfoLineCount; ++i) {
    const std::string_view line = InfoLines()[i];
    if (line.back() == '-') {
      SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + std::string(line));
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(line[line.size() - 2])));
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(InfoLines()[i + 1].front())));
    }
  }
}

TEST(InfoTextTest, ParagraphStatesTheFactsInOrder) {
  const std::string text = Paragraph();
  std::size_t position = 0;
  for (const std::string_view fact :
       {"Biorhythmus", "Stabilität", "Maximum", "Minimum", "-1", "Sinuskurve", "Geburt", "23 Tage",
        "28 Tage", "33 Tage", "Diagramm", "21.252 Tagen", "58 Jahren"}) {
    const std::size_t found = text.find(fact, position);
    ASSERT_NE(found, std::string::npos) << "missing after position " << position << ": " << fact;
    // Searching on from the end of each match enforces the order: a "-1" before "Minimum" does not
    // count.
    position = found + fact.size();
  }
  EXPECT_EQ(text.back(), '.');
}

}  // namespace
}  // namespace bio
