/*
 * Checks the text helpers: word splitting with TStringList::SetDelimitedText, field splitting with
 * SplitFields, strict integer and float parsing with their Try forms and error messages, line
 * reading that accepts any line end, and FileExists. Each table pairs an input with the only
 * result accepted, and each failure prints its input so the failing row is named.
 */
#include "ustrlist.h"
#include "usysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using namespace pardel;
using Words = std::vector<std::string>;

// The rows fix these rules. Blanks and control bytes separate words. A word opened by a quote runs
// to its closing quote, where a doubled quote stands for one, or to the end of the text when none
// closes it. A non-blank delimiter also ends a word and leaves an empty word on each side where
// nothing stands, so ":" gives two. Blanks around the delimiter are dropped.
TEST(WordCursor, Table) {
  const struct {
    char delimiter;
    std::string text;
    Words words;
  } cases[] = {
      {' ', "", {}},
      {' ', " \t \r\n", {}},
      {' ', "  a  b\tc \r", {"a", "b", "c"}},
      {' ',
       "\x01"
       "a\x1f"
       "b",
       {"a", "b"}},
      {' ', std::string("a\0b", 3), {"a", "b"}}, // a NUL byte is a separator like any control
      {' ', "\xe9t\xe9 x", {"\xe9t\xe9", "x"}},  // bytes above 127 belong to words
      {' ', "\"a b\" c", {"a b", "c"}},
      {' ', "\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
      {' ', "\"ab\"cd", {"ab", "cd"}},
      {' ', "\"open to the end", {"open to the end"}},
      {' ', "\"\"", {""}},
      {' ', "a\"b", {"a\"b"}}, // a quote inside a word is an ordinary character
      {':', "5:", {"5", ""}},
      {':', ":5", {"", "5"}},
      {':', ":", {"", ""}},
      {':', "3:4:5", {"3", "4", "5"}},
      {':', "3::5", {"3", "", "5"}},
      {':', "3 : 5", {"3", "5"}},
      {':', "\"a:b\":c", {"a:b", "c"}},
      {'.', "1. name", {"1", "name"}},
      {'.', "1 name.x y", {"1", "name", "x", "y"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetDelimitedText(c.text, c.delimiter);
    EXPECT_EQ(list.Lines, c.words) << '[' << c.text << "] split at '" << c.delimiter << "'";
  }
}

// A comma or a run of blanks ends a field, and blanks beside a comma are dropped. So "1, ,2" still
// has an empty middle field, a trailing comma adds an empty last field, and a line of only blanks
// has no fields.
TEST(SplitFields, CommasAndBlanks) {
  const struct {
    std::string line;
    Words fields;
  } cases[] = {
      {"1.00000,2.50000,-3.00000", {"1.00000", "2.50000", "-3.00000"}},
      {"-12.5 3:0.75   7:0.25", {"-12.5", "3:0.75", "7:0.25"}},
      {"  1 , 2  ,3  ", {"1", "2", "3"}},
      {"1,,2", {"1", "", "2"}},
      {"1, ,2", {"1", "", "2"}},
      {",1", {"", "1"}},
      {"1,2,", {"1", "2", ""}},
      {"1,2, ", {"1", "2", ""}},
      {" , ", {"", ""}},
      {"", {}},
      {"   ", {}},
      {"1\t2", {"1\t2"}}, // only the blank separates
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> got = SplitFields(c.line);
    EXPECT_EQ(Words(got.begin(), got.end()), c.fields) << '[' << c.line << ']';
  }
}

TEST(StrToInt, Table) {
  const struct {
    const char* text;
    int32_t value;
  } valid[] = {{"7", 7},
               {"007", 7},
               {"-5", -5},
               {"+5", 5},
               {"2147483647", 2147483647},
               {"-2147483648", INT32_MIN}};
  for (const auto& c : valid) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  // Only an optional sign and decimal digits within the 32-bit range are accepted, with no blanks,
  // fractions, exponents or prefixes. TryStrToInt returns false wherever StrToInt throws
  // EConvertError quoting the text.
  for (const char* bad : {"", "-", "+", "2147483648", "-2147483649", "99999999999999999999", "1.0",
                          "1e3", "0x10", "$10", " 5", "5 ", "--5"}) {
    int32_t v = 0;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "\"" + std::string(bad) + "\" is an invalid integer");
    }
  }
}

TEST(StrToFloat, Table) {
  const struct {
    const char* text;
    double value;
  } valid[] = {
      {"1e3", 1000},
      {"1E+3", 1000},
      {"-2.5", -2.5},
      {"+.5", 0.5},
      {"5.", 5},
      {"0.1", 0.1},
      {"0.1000000000000000000000000000000000000000001", 0.1},
      {"1e-400", 0}, // too small for a double: 0
      {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"000000000000000000000000012.5e-1", 1.25},
  };
  for (const auto& c : valid) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
  // Underflow rounds to zero and keeps the sign, so -1e-400 gives a negative zero.
  EXPECT_TRUE(std::signbit(StrToFloat("-1e-400")));

  // Overflow past the largest double is refused, unlike underflow, as are infinities, NaN,
  // hexadecimal floats, a decimal comma and surrounding blanks.
  for (const char* bad : {"", ".", "-", "e5", "1e", "1e+", "inf", "nan", "1,5", "1.5.2", "--1",
                          "0x1p3", "1e400", "-1e400", "1e99999999999999999999", " 1", "1 ", "?"}) {
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    try {
      StrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "\"" + std::string(bad) + "\" is an invalid float");
    }
  }
}

// LF, CRLF and a lone CR each end a line, and a last line without an end is still read. Once input
// is exhausted, a further read gives an empty line.
TEST(ReadLn, AcceptsEveryLineEnd) {
  std::istringstream in("a\nb\r\nc\rd");
  std::string line;
  for (const char* expected : {"a", "b", "c", "d"}) {
    ReadLn(in, line);
    EXPECT_EQ(line, expected);
  }
  EXPECT_TRUE(in.eof());
  ReadLn(in, line);
  EXPECT_EQ(line, "");
}

// FileExists is true only for a regular file; the fixture folder itself and a missing name both
// give false.
TEST(FileExists, FilesOnlyNotDirectories) {
  EXPECT_TRUE(FileExists(PARDEL_FIXTURES "/four.hdr"));
  EXPECT_FALSE(FileExists(PARDEL_FIXTURES));
  EXPECT_FALSE(FileExists(PARDEL_FIXTURES "/no-such-file"));
}
