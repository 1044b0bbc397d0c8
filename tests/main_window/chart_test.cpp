// The chart's drawing, recorded operation by operation.
#include "main_window/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "model/biorhythm.h"
#include "tests/support/recording_surface.h"

namespace bio {
namespace {

// EXPECT and not ASSERT, which needs a function that returns void. After a failed Compute the test
// runs on with whatever state came back, so this failure is the one to look at first.
BioState StateFor(const char* birth, const char* target) {
  const ComputeResult result = Compute(birth, target, ",");
  EXPECT_EQ(result.outcome, ComputeOutcome::Computed);
  return result.state;
}

// Width and height must be the ones the style was laid out for: the surface gets them here, the
// style carries its own layout, and nothing here compares the two.
std::vector<std::string> Record(int width, int height, const BioState& state,
                                const ChartStyle& style) {
  RecordingSurface surface(width, height);
  DrawChart(surface, state, style);
  return surface.Operations();
}

// Born 01.01.1900, target 02.01.1900: the window runs from t = -12 to 15 and reaches back into
// 1899. Dark scheme, inner size 561 x 500 (h 200, w 561, xc 280, yc 200, step 561 / 28).
const std::vector<std::string> kDarkChart561x500 = {
    "Clear",
    "DrawStyle 0",
    "ForeColor 128 128 128",
    "DrawWidth 2",
    "Line 0 200 561 200",
    "Line 280 0 280 500",
    "DrawWidth 1",
    "ForeColor 128 128 128",
    "Line 20.035715 155 20.035715 245",
    "ForeColor 128 128 128",
    "Line 40.07143 155 40.07143 245",
    "ForeColor 128 128 128",
    "Line 60.107147 155 60.107147 245",
    "ForeColor 0 0 255",
    "Print 60.107147 245 23.12.1899",
    "Line 80.14286 155 80.14286 245",
    "ForeColor 128 128 128",
    "Line 100.17857 155 100.17857 245",
    "ForeColor 128 128 128",
    "Line 120.214294 155 120.214294 245",
    "ForeColor 128 128 128",
    "Line 140.25 155 140.25 245",
    "ForeColor 128 128 128",
    "Line 160.28572 155 160.28572 245",
    "ForeColor 0 0 255",
    "Print 160.28572 245 28.12.1899",
    "Line 180.32144 155 180.32144 245",
    "ForeColor 128 128 128",
    "Line 200.35715 155 200.35715 245",
    "ForeColor 128 128 128",
    "Line 220.39287 155 220.39287 245",
    "ForeColor 128 128 128",
    "Line 240.42859 155 240.42859 245",
    "ForeColor 128 128 128",
    "Line 260.4643 155 260.4643 245",
    "ForeColor 0 0 255",
    "Print 260.4643 245 2.1.1900",
    "Line 280.5 155 280.5 245",
    "ForeColor 128 128 128",
    "Line 300.53574 155 300.53574 245",
    "ForeColor 128 128 128",
    "Line 320.57144 155 320.57144 245",
    "ForeColor 128 128 128",
    "Line 340.60715 155 340.60715 245",
    "ForeColor 128 128 128",
    "Line 360.64288 155 360.64288 245",
    "ForeColor 0 0 255",
    "Print 360.64288 245 7.1.1900",
    "Line 380.6786 155 380.6786 245",
    "ForeColor 128 128 128",
    "Line 400.7143 155 400.7143 245",
    "ForeColor 128 128 128",
    "Line 420.75003 155 420.75003 245",
    "ForeColor 128 128 128",
    "Line 440.78574 155 440.78574 245",
    "ForeColor 128 128 128",
    "Line 460.82144 155 460.82144 245",
    "ForeColor 0 0 255",
    "Print 460.82144 245 12.1.1900",
    "Line 480.85718 155 480.85718 245",
    "ForeColor 128 128 128",
    "Line 500.89288 155 500.89288 245",
    "ForeColor 128 128 128",
    "Line 520.9286 155 520.9286 245",
    "ForeColor 128 128 128",
    "Line 540.9643 155 540.9643 245",
    "ForeColor 128 128 128",
    "Line 561 155 561 245",
    "ForeColor 0 0 255",
    "DrawStyle 0",
    "Line 20.035715 187 40.07143 213",
    "Line 40.07143 213 60.107147 240",
    "Line 60.107147 240 80.14286 263",
    "Line 80.14286 263 100.17857 281",
    "Print 100.17857 281 Körper  ",
    "Line 100.17857 281 120.214294 294",
    "Line 120.214294 294 140.25 300",
    "Line 140.25 300 160.28572 298",
    "Line 160.28572 298 180.32144 289",
    "Line 180.32144 289 200.35715 273",
    "Line 200.35715 273 220.39287 252",
    "Line 220.39287 252 240.42859 227",
    "Line 240.42859 227 260.4643 200",
    "Line 260.4643 200 280.5 173",
    "Line 280.5 173 300.53574 148",
    "Line 300.53574 148 320.57144 127",
    "Line 320.57144 127 340.60715 111",
    "Line 340.60715 111 360.64288 102",
    "Line 360.64288 102 380.6786 100",
    "Line 380.6786 100 400.7143 106",
    "Line 400.7143 106 420.75003 119",
    "Line 420.75003 119 440.78574 137",
    "Line 440.78574 137 460.82144 160",
    "Line 460.82144 160 480.85718 187",
    "Line 480.85718 187 500.89288 213",
    "Line 500.89288 213 520.9286 240",
    "Line 520.9286 240 540.9643 263",
    "Line 540.9643 263 561 281",
    "ForeColor 0 255 0",
    "DrawStyle 1",
    "Line 20.035715 243 40.07143 262",
    "Line 40.07143 262 60.107147 278",
    "Line 60.107147 278 80.14286 290",
    "Line 80.14286 290 100.17857 297",
    "Line 100.17857 297 120.214294 300",
    "Line 120.214294 300 140.25 297",
    "Line 140.25 297 160.28572 290",
    "Line 160.28572 290 180.32144 278",
    "Line 180.32144 278 200.35715 262",
    "Print 200.35715 262 Gefühl  ",
    "Line 200.35715 262 220.39287 243",
    "Line 220.39287 243 240.42859 222",
    "Line 240.42859 222 260.4643 200",
    "Line 260.4643 200 280.5 178",
    "Line 280.5 178 300.53574 157",
    "Line 300.53574 157 320.57144 138",
    "Line 320.57144 138 340.60715 122",
    "Line 340.60715 122 360.64288 110",
    "Line 360.64288 110 380.6786 103",
    "Line 380.6786 103 400.7143 100",
    "Line 400.7143 100 420.75003 103",
    "Line 420.75003 103 440.78574 110",
    "Line 440.78574 110 460.82144 122",
    "Line 460.82144 122 480.85718 138",
    "Line 480.85718 138 500.89288 157",
    "Line 500.89288 157 520.9286 178",
    "Line 520.9286 178 540.9643 200",
    "Line 540.9643 200 561 222",
    "ForeColor 0 255 255",
    "DrawStyle 2",
    "Line 20.035715 275 40.07143 286",
    "Line 40.07143 286 60.107147 294",
    "Line 60.107147 294 80.14286 299",
    "Line 80.14286 299 100.17857 300",
    "Line 100.17857 300 120.214294 297",
    "Line 120.214294 297 140.25 291",
    "Line 140.25 291 160.28572 281",
    "Line 160.28572 281 180.32144 269",
    "Line 180.32144 269 200.35715 254",
    "Line 200.35715 254 220.39287 237",
    "Line 220.39287 237 240.42859 219",
    "Line 240.42859 219 260.4643 200",
    "Line 260.4643 200 280.5 181",
    "Line 280.5 181 300.53574 163",
    "Print 300.53574 163 Geist   ",
    "Line 300.53574 163 320.57144 146",
    "Line 320.57144 146 340.60715 131",
    "Line 340.60715 131 360.64288 119",
    "Line 360.64288 119 380.6786 109",
    "Line 380.6786 109 400.7143 103",
    "Line 400.7143 103 420.75003 100",
    "Line 420.75003 100 440.78574 101",
    "Line 440.78574 101 460.82144 106",
    "Line 460.82144 106 480.85718 114",
    "Line 480.85718 114 500.89288 125",
    "Line 500.89288 125 520.9286 138",
    "Line 520.9286 138 540.9643 154",
    "Line 540.9643 154 561 172",
};

// Tick k of 28 stands at k x 561 / 28 and shows day t = k - 13, so the birth day is tick 13 and
// the target day, t = 1, is tick 14 at 280.5. A date is printed before its own tick, at the foot
// of the one before: 2.1.1900 stands at 260.4643 and the line at 280.5 follows. The curves meet at
// y 200 on the birth day and swing 100, half of h, to either side. Körper's 187 at tick 1 returns
// 23 days later at tick 24.
TEST(ChartTest, DrawsThe561By500ChartOf1900InTheDarkSchemeExactlyInOrder) {
  const BioState state = StateFor("01.01.1900", "02.01.1900");
  EXPECT_EQ(Record(561, 500, state, ScreenChartStyle(561, 500, kDarkScheme)), kDarkChart561x500);
}

TEST(ChartTest, LightSchemeDiffersOnlyInTheCurveColours) {
  const BioState state = StateFor("01.01.1900", "02.01.1900");
  const std::vector<std::string> light =
      Record(561, 500, state, ScreenChartStyle(561, 500, kLightScheme));
  // ASSERT, because the loop uses one index for both lists and would read past the end of a
  // shorter dark one.
  ASSERT_EQ(light.size(), kDarkChart561x500.size());
  std::vector<std::string> differences;
  for (std::size_t k = 0; k < light.size(); ++k) {
    // "ForeColor 0 0 255" occurs six times in the dark list: five times for a date and once for
    // the first curve. Only the curve's may change, hence its single entry in the expected list.
    if (light[k] != kDarkChart561x500[k]) {
      differences.push_back(kDarkChart561x500[k] + " -> " + light[k]);
    }
  }
  // Blue, light green and light cyan become dark red, purple and olive.
  const std::vector<std::string> expected = {
      "ForeColor 0 0 255 -> ForeColor 128 0 0",
      "ForeColor 0 255 0 -> ForeColor 128 0 128",
      "ForeColor 0 255 255 -> ForeColor 128 128 0",
  };
  EXPECT_EQ(differences, expected);
}

TEST(ChartTest, LayoutOfThe561By500Chart) {
  const ChartLayout l = ScreenChartStyle(561, 500, kDarkScheme).layout;
  EXPECT_EQ(l.x0, 0);
  EXPECT_EQ(l.y0, 100);
  // The height less 300: 500 - 300 = 200 here, and 3675 - 300 = 3375 in the next test.
  EXPECT_EQ(l.h, 200);
  EXPECT_EQ(l.w, 561);
  EXPECT_EQ(l.xc, 280);  // 280.5, halves to even
  // y0 + h / 2 = 100 + 100.
  EXPECT_EQ(l.yc, 200);
  // 561 / 28 in single precision; EXPECT_FLOAT_EQ allows for the last few bits.
  EXPECT_FLOAT_EQ(l.step, 20.0357142f);
}

// The designed picture box (9495 x 3735 less its 2-pixel border): the counts of a chart hold
// (2 axis lines, 28 ticks, 81 segments, 8 texts) and the five dates are those 10 and 5 days
// around the target day.
TEST(ChartTest, DesignedSizeHasEveryPartOfTheChart) {
  const BioState state = StateFor("24.03.1975", "13.12.2026");
  const std::vector<std::string> ops =
      Record(9435, 3675, state, ScreenChartStyle(9435, 3675, kDarkScheme));
  const auto count = [&](const char* prefix) {
    return std::count_if(ops.begin(), ops.end(),
                         [&](const std::string& op) { return op.starts_with(prefix); });
  };
  // Each curve joins its 28 daily points by 27 segments, and 3 x 27 = 81.
  EXPECT_EQ(count("Line "), 2 + 28 + 81);
  EXPECT_EQ(count("Print "), 8);
  // Index 4, because Clear, DrawStyle, ForeColor and DrawWidth come first, as in the list for 561
  // x 500.
  EXPECT_EQ(ops[4], "Line 0 1788 9435 1788");  // yc = 100 + 3375 / 2, halves to even
  EXPECT_EQ(ops[5], "Line 4718 0 4718 3675");  // xc = 9435 / 2, halves to even
  std::vector<std::string> texts;
  for (const std::string& op : ops) {
    if (op.starts_with("Print ")) {
      // An operation reads "Print x y text". The search from 6, the length of "Print ", finds the
      // blank after x, and the next search finds the one after y. The rest is taken whole, so the
      // blanks that end the curve names are compared too.
      const std::size_t afterX = op.find(' ', 6);
      texts.push_back(op.substr(op.find(' ', afterX + 1) + 1));
    }
  }
  const std::vector<std::string> expected = {"3.12.2026",  "8.12.2026", "13.12.2026", "18.12.2026",
                                             "23.12.2026", "Körper  ",  "Gefühl  ",   "Geist   "};
  EXPECT_EQ(texts, expected);
}

// Dates beyond 31.12.9999 have no text: their labels are left out, nothing else changes.
TEST(ChartTest, LeavesOutLabelsBeyondTheLastDate) {
  // The target is the last date itself, so the labels 5 and 10 days after it fall away: 8 - 2 = 6
  // texts remain, three dates and then the three curve names.
  const BioState state = StateFor("01.01.2000", "31.12.9999");
  const std::vector<std::string> ops =
      Record(561, 500, state, ScreenChartStyle(561, 500, kDarkScheme));
  std::vector<std::string> prints;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(prints),
               [](const std::string& op) { return op.starts_with("Print "); });
  ASSERT_EQ(prints.size(), 6u);
  // The blank in front ties the check to the whole label; a longer number ending in the same
  // digits would not pass.
  EXPECT_TRUE(prints[0].ends_with(" 21.12.9999"));
  EXPECT_TRUE(prints[1].ends_with(" 26.12.9999"));
  EXPECT_TRUE(prints[2].ends_with(" 31.12.9999"));
}

// An A4 portrait page of 11906 x 16838 twips: margins of an eighth of the width on the left and
// at the top, fixed colours, the target-day line over the curve band only, no clearing and no
// change of the printer's line width.
TEST(ChartTest, PrintedPageHasItsOwnMarginsAndColours) {
  const BioState state = StateFor("01.01.1900", "02.01.1900");
  // 11906 / 8 = 1488.25 gives both margins. The height is a quarter of the page's, 16838 / 4 =
  // 4209.5, and the width three quarters, 11906 x 3 / 4 = 8929.5. The centres follow: 11906 / 2 =
  // 5953 and 1488 + 4210 / 2 = 3593.
  const ChartStyle style = PrintedChartStyle(11906, 16838);
  EXPECT_EQ(style.layout.x0, 1488);
  EXPECT_EQ(style.layout.y0, 1488);  // an eighth of the width, not of the height
  EXPECT_EQ(style.layout.h, 4210);   // 4209.5, halves to even
  EXPECT_EQ(style.layout.w, 8930);   // 8929.5, halves to even
  EXPECT_EQ(style.layout.xc, 5953);
  EXPECT_EQ(style.layout.yc, 3593);
  const std::vector<std::string> ops = Record(11906, 16838, state, style);
  // The axis ends at 1488 + 8930 = 10418 and the target-day line at 1488 + 4210 = 5698. The first
  // tick stands at 1488 + 8930 / 28 = 1806.9286 and reaches 45 to either side of 3593, the same 45
  // as on the screen.
  const std::vector<std::string> start = {
      "DrawStyle 0",
      "ForeColor 128 128 128",
      "Line 1488 3593 10418 3593",
      "Line 5953 1488 5953 5698",
      "ForeColor 128 128 128",
      "Line 1806.9286 3548 1806.9286 3638",
  };
  // Without six operations, begin() + 6 below would point past the end.
  ASSERT_GE(ops.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 6), start);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "Clear"), 0);
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                          [](const std::string& op) { return op.starts_with("DrawWidth"); }),
            0);
  // Date labels teal, curves black, dark blue and dark green.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "ForeColor 0 128 128"), 5);
  // Finds a curve's colour as the operation just before its DrawStyle, so it relies on the chart
  // setting the colour first and the style straight after. A style that does not occur gives "",
  // which equals no colour. `at - 1` needs an operation before the match: the page opens with
  // DrawStyle 0, so styles 1 and 2 cannot be first, but 0 must not be looked up this way.
  const auto curveColour = [&](const char* style) {
    const auto at = std::find(ops.begin(), ops.end(), style);
    return at == ops.end() ? std::string() : *(at - 1);
  };
  EXPECT_EQ(curveColour("DrawStyle 1"), "ForeColor 0 0 128");
  EXPECT_EQ(curveColour("DrawStyle 2"), "ForeColor 0 128 0");
  // The search starts at the second operation to pass over the DrawStyle 0 that opens the page and
  // reach the one of the first curve; the index just before it holds that curve's colour.
  EXPECT_EQ(ops[std::find(ops.begin() + 1, ops.end(), "DrawStyle 0") - ops.begin() - 1],
            "ForeColor 0 0 0");
  // The target day's tick lies on the target-day line's x, up to the day step's rounding.
  EXPECT_NEAR(style.layout.x0 + 14 * style.layout.step, style.layout.xc, 0.5);
}

}  // namespace
}  // namespace bio
