#include "ioSVM.h"

#include "unumtext.h"
#include "usysutils.h"

#include <limits>

namespace pardel {

namespace {

std::unique_ptr<LRDsc> ParseLine(std::string_view Line, bool StrictValues) {
  auto v = std::make_unique<LRDsc>();
  TWordCursor words(Line, ' ');
  std::string_view word;
  if (!words.Next(word)) throw ListIndexError(0);
  if (!TryStrToFloat(word, v->Label)) v->Label = -std::numeric_limits<double>::infinity();
  while (words.Next(word)) AddSVMEntry(*v, word, StrictValues);
  return v;
}

} // namespace

std::unique_ptr<LRDsc> ReadLnSVM(std::string_view Line) {
  return ParseLine(Line, false);
}

std::unique_ptr<LRDsc> ReadLnSVM(std::istream& F) {
  std::string line;
  ReadLn(F, line);
  return ParseLine(line, true);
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
