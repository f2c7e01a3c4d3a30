#include "usysutils.h"

#include "ustrlist.h"

#include <charconv>
#include <filesystem>

namespace pardel {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t SkipDigits(std::string_view S, size_t i) {
  while (i < S.size() && IsDigit(S[i])) ++i;
  return i;
}

// True when S (a valid unsigned number text) holds a number that lies below 1.
bool BelowOne(std::string_view S) {
  const size_t point = S.find('.');
  const size_t e = S.find_first_of("eE");
  const size_t mantEnd = e == std::string_view::npos ? S.size() : e;
  const long intDigits = static_cast<long>(point < mantEnd ? point : mantEnd);
  long lead = 0; // decimal exponent of the first non-zero digit
  for (size_t i = 0, k = 0; i < mantEnd; ++i) {
    if (S[i] == '.') continue;
    if (S[i] != '0') {
      lead = intDigits - 1 - static_cast<long>(k);
      break;
    }
    ++k;
  }
  long exponent = 0;
  if (e != std::string_view::npos) {
    size_t i = e + 1;
    const bool negative = i < S.size() && S[i] == '-';
    if (i < S.size() && (S[i] == '-' || S[i] == '+')) ++i;
    for (; i < S.size() && exponent < 1000000; ++i) exponent = exponent * 10 + (S[i] - '0');
    if (negative) exponent = -exponent;
  }
  return lead + exponent < 0;
}

} // namespace

bool TryStrToInt(std::string_view S, int32_t& Value) {
  size_t i = 0;
  const bool negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '-' || S[0] == '+')) ++i;
  if (i == S.size()) return false;
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t v = 0;
  for (; i < S.size(); ++i) {
    if (!IsDigit(S[i])) return false;
    v = v * 10 + (S[i] - '0');
    if (v > limit) return false;
  }
  Value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

int32_t StrToInt(std::string_view S) {
  int32_t v;
  if (!TryStrToInt(S, v)) throw EConvertError("\"" + std::string(S) + "\" is an invalid integer");
  return v;
}

bool TryStrToFloat(std::string_view S, double& Value) {
  size_t i = 0;
  const bool negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '-' || S[0] == '+')) ++i;
  const std::string_view body = S.substr(i);
  size_t j = SkipDigits(S, i);
  size_t digits = j - i;
  if (j < S.size() && S[j] == '.') {
    const size_t k = SkipDigits(S, j + 1);
    digits += k - j - 1;
    j = k;
  }
  if (digits == 0) return false;
  if (j < S.size() && (S[j] == 'e' || S[j] == 'E')) {
    size_t k = j + 1;
    if (k < S.size() && (S[k] == '-' || S[k] == '+')) ++k;
    j = SkipDigits(S, k);
    if (j == k) return false;
  }
  if (j != S.size()) return false;
  // The syntax is checked; from_chars takes no "+", so it reads the text after the sign.
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    if (!BelowOne(body)) return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return false;
  }
  Value = negative ? -v : v;
  return true;
}

double StrToFloat(std::string_view S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError("\"" + std::string(S) + "\" is an invalid float");
  return v;
}

bool FileExists(const std::string& FileName) {
  std::error_code ec;
  const auto st = std::filesystem::status(FileName, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

void ReadLn(std::istream& F, std::string& Line) {
  Line.clear();
  std::streambuf* buf = F.rdbuf();
  for (;;) {
    const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      F.setstate(std::ios::eofbit);
      return;
    }
    if (c == '\n') return;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      return;
    }
    Line.push_back(static_cast<char>(c));
  }
}

} // namespace pardel
