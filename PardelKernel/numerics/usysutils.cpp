/*
 * Converts text in a fixed "." notation to numbers, writes and reads whole files so that failures
 * raise errors instead of passing for the end, splits streams into lines and reports physical
 * memory. TryStrToFloat divides exactly for short plain decimals and otherwise hands the text to
 * from_chars, with BelowOne deciding whether an out-of-range result means 0 or failure.
 * ReadFileBytes grows its buffer block by block through ReadFileBlock, which a test hook can make
 * fail on a chosen read. The test overrides are file-scope globals read on every call.
 */
#include "usysutils.h"

#include "ufileerror.h"
#include "ustrlist.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <unistd.h>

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
  // Digits before the point, or every mantissa digit when there is no point.
  const long intDigits = static_cast<long>(point < mantEnd ? point : mantEnd);
  long lead = 0; // decimal exponent of the first non-zero digit
  for (size_t i = 0, k = 0; i < mantEnd; ++i) {
    if (S[i] == '.') continue;
    if (S[i] != '0') {
      // Power of ten of the first non-zero digit: for "0.005e2", intDigits is 1 and three zeros
      // precede the 5, so lead is 1-1-3 = -3; with exponent 2 the sum is -1, so the value (0.5)
      // lies below one.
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
    // Digits stop being added once the exponent reaches a million, so a long exponent cannot
    // overflow long.
    for (; i < S.size() && exponent < 1000000; ++i) exponent = exponent * 10 + (S[i] - '0');
    if (negative) exponent = -exponent;
  }
  return lead + exponent < 0;
}

} // namespace

bool TryStrToInt(std::string_view S, int32_t& Value) {
  size_t i = 0;
  // A sign alone, or empty text, fails at the next check.
  const bool negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '-' || S[0] == '+')) ++i;
  if (i == S.size()) return false;
  // One more is allowed for negatives: "-2147483648" reaches v = 2147483648, equal to the limit,
  // and is negated into range; "2147483648" fails.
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
  // The mantissa's digits as an integer; it wraps for long mantissas, which take the other path.
  uint64_t mantissa = 0;
  const size_t intStart = i;
  for (; i < S.size() && IsDigit(S[i]); ++i) mantissa = mantissa * 10 + (S[i] - '0');
  size_t digits = i - intStart, decimals = 0;
  if (i < S.size() && S[i] == '.') {
    const size_t fracStart = ++i;
    for (; i < S.size() && IsDigit(S[i]); ++i) mantissa = mantissa * 10 + (S[i] - '0');
    decimals = i - fracStart;
    digits += decimals;
  }
  // "." or an empty body fails, while ".5" and "5." are accepted.
  if (digits == 0) return false;
  bool exponent = false;
  if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    size_t k = i + 1;
    if (k < S.size() && (S[k] == '-' || S[k] == '+')) ++k;
    i = SkipDigits(S, k);
    if (i == k) return false;
    exponent = true;
  }
  if (i != S.size()) return false;
  double v = 0;
  if (!exponent && digits <= 15) {
    // Both the integer and the power of ten are exact doubles, so one correctly rounded
    // division gives the nearest double.
    static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    v = static_cast<double>(mantissa);
    if (decimals > 0) v /= pow10[decimals];
  } else {
    // from_chars takes no "+", so it reads the text after the sign.
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    // from_chars reports both underflow and overflow this way; BelowOne tells them apart, so
    // "1e-400" gives 0 and "1e400" fails.
    if (r.ec == std::errc::result_out_of_range) {
      if (!BelowOne(body)) return false;
      v = 0;
    } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
      return false;
    }
  }
  // "-0" yields negative zero.
  Value = negative ? -v : v;
  return true;
}

double StrToFloat(std::string_view S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError("\"" + std::string(S) + "\" is an invalid float");
  return v;
}

bool WriteFully(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t n = write(Fd, Bytes.data(), Bytes.size());
    // A write interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would loop forever; it fails with an errno the caller can read.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    Bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FileExists(const std::string& FileName) {
  std::error_code ec;
  const auto st = std::filesystem::status(FileName, ec);
  // A path whose status cannot be read counts as absent.
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

namespace {
std::string gUnreadFileForTests;
int gFailingReadForTests = 0;
int gReadErrorForTests = EIO;

// Whether the read of FileName about to be made is the one a test asked to fail; errno is then
// its error.
bool ReadFailsForTests(const std::string& FileName) {
  // Only reads of the chosen file count down; with Nth 2 the first read goes through and the
  // second fails, and reads after it succeed again.
  if (gFailingReadForTests <= 0 || FileName != gUnreadFileForTests) return false;
  if (--gFailingReadForTests != 0) return false;
  errno = gReadErrorForTests;
  return true;
}
} // namespace

size_t ReadFileBlock(std::FILE* File, const std::string& FileName, char* Buffer, size_t Size) {
  if (!ReadFailsForTests(FileName)) {
    const size_t n = std::fread(Buffer, 1, Size, File);
    // The error flag, not a short count, marks failure, since a short count also comes at the end
    // of the file.
    if (!std::ferror(File)) return n;
  }
  // errno comes from the failed fread or from the test hook.
  const std::string reason = std::strerror(errno);
  RefuseAt(FileName, 0, EInOutError("Unable to read file \"" + FileName + "\" (" + reason + ")"));
}

std::string ReadFileBytes(const std::string& FileName) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(FileName.c_str(), "rb"),
                                                             std::fclose);
  if (!file) throw OpenFileError(FileName);
  constexpr size_t Block = size_t{1} << 16;
  std::string bytes;
  // Stops only after a read returns 0, so a short last block costs one more read; each resize
  // trims the block to what was read.
  for (size_t n = Block; n > 0;) {
    const size_t had = bytes.size();
    bytes.resize(had + Block);
    n = ReadFileBlock(file.get(), FileName, bytes.data() + had, Block);
    bytes.resize(had + n);
  }
  return bytes;
}

void FailFileReadForTests(const std::string& FileName, int Nth, int Error) {
  gUnreadFileForTests = FileName;
  gFailingReadForTests = Nth;
  gReadErrorForTests = Error;
}

void ReadLn(std::istream& F, std::string& Line) {
  Line.clear();
  std::streambuf* buf = F.rdbuf();
  char chunk[512]; // characters go to Line a chunk at a time
  size_t n = 0;
  for (;;) {
    // A stream without a buffer is read as being at its end.
    const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      F.setstate(std::ios::eofbit);
      break;
    }
    if (c == '\n') break;
    if (c == '\r') {
      // The peek lets CR LF end one line, while a lone CR ends it without taking the next
      // character.
      if (buf->sgetc() == '\n') buf->sbumpc();
      break;
    }
    chunk[n++] = static_cast<char>(c);
    // Full chunks go to Line; the rest is appended after the loop.
    if (n == sizeof chunk) {
      Line.append(chunk, n);
      n = 0;
    }
  }
  Line.append(chunk, n);
}

namespace {
double gPhysicalMemoryForTests = 0;
} // namespace

double PhysicalMemoryBytes() {
  // A positive test value replaces the system's answer.
  if (gPhysicalMemoryForTests > 0) return gPhysicalMemoryForTests;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // Unknown page counts give infinity, so nothing is limited.
  if (pages <= 0 || pageSize <= 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(pages) * static_cast<double>(pageSize);
}

void SetPhysicalMemoryForTests(double Bytes) {
  gPhysicalMemoryForTests = Bytes;
}

} // namespace pardel
