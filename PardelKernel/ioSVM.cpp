/*
 * Turns SVM text lines into descriptor vectors and back, and wraps opening and closing SVM files.
 * Each ReadLnSVM overload goes through ParseLine, which sizes the vector from the colon count,
 * reads the label word and hands the rest of the line to AddSVMEntries. DropIndexFaults cleans a
 * parsed vector afterwards, and SVMErrorCause explains reader errors by matching their what()
 * text.
 */
#include "ioSVM.h"

#include "unumtext.h"
#include "ustrlist.h"
#include "usysutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace pardel {

namespace {

// The number of colons in Text, eight bytes at a time: a line holds one a word.
size_t CountColons(std::string_view Text) {
  constexpr uint64_t ones = 0x0101010101010101, low7 = 0x7f7f7f7f7f7f7f7f;
  size_t n = 0, i = 0;
  for (; i + 8 <= Text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, Text.data() + i, 8);
    // Each colon byte becomes zero. The add sets a byte's high bit when its low seven bits are
    // non-zero, and the OR catches bytes that have only the high bit. Inverting leaves 0x80 in
    // zero bytes alone; shifted, that gives 1 per byte. Multiplying by ones sums all eight bytes
    // into the top byte, which holds at most 8.
    w ^= ones * ':';                                  // colons become zero bytes
    const uint64_t nonzero = ((w & low7) + low7) | w; // high bit set in every non-zero byte
    n += (((~nonzero & ~low7) >> 7) * ones) >> 56;    // adds up the eight 0-or-1 bytes
  }
  for (; i < Text.size(); ++i) n += Text[i] == ':';
  return n;
}

std::unique_ptr<LRDsc> ParseLine(std::string_view Line, bool StrictValues, int* NotNumbers) {
  auto v = std::make_unique<LRDsc>();
  // Each entry word has one colon, so appending entries never moves the block; the count is
  // clamped because SetCapacity takes an int.
  v->SetCapacity(static_cast<int>(std::min<size_t>(CountColons(Line), INT32_MAX)));
  TWordCursor words(Line, ' ');
  std::string_view word;
  // SVMErrorCause recognises this exact error as an empty line.
  if (!words.Next(word)) throw ListIndexError(0);
  if (!TryStrToFloat(word, v->Label)) v->Label = -std::numeric_limits<double>::infinity();
  AddSVMEntries(*v, Line.substr(words.Position()), StrictValues, NotNumbers);
  return v;
}

} // namespace

std::unique_ptr<LRDsc> ReadLnSVM(std::string_view Line) {
  return ParseLine(Line, false, nullptr);
}

std::unique_ptr<LRDsc> ReadLnSVM(std::string_view Line, int& NotNumbers) {
  return ParseLine(Line, false, &NotNumbers);
}

std::unique_ptr<LRDsc> ReadLnSVM(std::istream& F) {
  std::string line;
  ReadLn(F, line);
  return ParseLine(line, true, nullptr);
}

int DropIndexFaults(LRDsc& V, ERepeatedIndex Rule) {
  int32_t previous = 0;
  // previous starts at 0, so a line passes only if its indices are at least 1 and strictly ascend;
  // "3:1 2:1" fails.
  const bool ascending = std::all_of(V.begin(), V.end(), [&](const RDsc& e) {
    const bool above = e.Idx > previous;
    previous = e.Idx;
    return above;
  });
  if (ascending) return 0;
  std::vector<RDsc> kept;
  std::unordered_map<int32_t, size_t> place; // of each index kept
  int faults = 0;
  for (const RDsc& e : V) {
    if (e.Idx < 1) {
      ++faults;
      continue;
    }
    // With KeepLast, "5:1 7:2 5:3" becomes "5:3 7:2" and counts one fault.
    const auto [at, fresh] = place.try_emplace(e.Idx, kept.size());
    if (!fresh) ++faults;
    if (fresh || Rule == ERepeatedIndex::CountEach)
      kept.push_back(e);
    else
      kept[at->second].Val = e.Val;
  }
  // Clear resets the label, so it is saved and restored.
  const double label = V.Label;
  V.Clear();
  V.Label = label;
  for (RDsc& e : kept) V.Add(std::move(e));
  return faults;
}

std::string SVMErrorCause(const std::exception& Error) {
  const std::string_view text = Error.what();
  if (text == ListIndexError(0).what())
    return "The line is empty: an SVM line starts with a label.";
  if (text == ListIndexError(1).what())
    return "An entry has no \":\" between its descriptor index and its value.";
  // The suffix checks apply only to conversion errors.
  if (!dynamic_cast<const EConvertError*>(&Error)) return {};
  if (text.ends_with("is an invalid integer"))
    return "The descriptor index of an entry is not an integer.";
  if (text.ends_with("is an invalid float")) return "The value of an entry is not a number.";
  return {};
}

std::string WriteLnSVM(const LRDsc& V) {
  std::string line = FloatToGeneral(V.Label, 15);
  for (const RDsc& e : V)
    line.append(" ").append(std::to_string(e.Idx)).append(":").append(FloatToGeneral(e.Val, 15));
  return line;
}

void OpenSVM(const std::string& FileName, std::ifstream& F) {
  if (!FileExists(FileName)) throw SVMFileException("ERROR: File " + FileName + " does not exist");
  F.open(FileName, std::ios::binary);
  if (!F) throw OpenFileError(FileName);
}

void CloseSVM(std::ifstream& F) {
  if (!F.is_open()) throw EInOutError("File not open");
  F.close();
}

} // namespace pardel
