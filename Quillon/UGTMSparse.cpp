#include "UGTMSparse.h"

#include "ioSVM.h"
#include "ulinalg.h"
#include "unumtext.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace pardel {

namespace {

void CheckLineCount(int Lines) {
  if (Lines > MaxBound) throw OverMaximumAllowed("dataset size", Lines);
}

// A sparse map reads counts: a negative one would be taken as a power of the node's
// probability below 0 in every step, and a dense file trained as counts would train to values
// that are not numbers. Refused at its line, naming the entry.
void CheckCounts(const LRDsc& V) {
  for (const RDsc& e : V)
    if (e.Val < 0)
      throw EGTMError("ERROR: the entry " + std::to_string(e.Idx) + ":" + FloatToShort(e.Val) +
                      " holds a negative count. A multinomial map reads counts of descriptors, 0 " +
                      "or more.");
}

// Reads lines until the reader is at its end, or once nMax lines have been read when nMax >= 0.
// Lines beyond the size limit are only counted; Add takes the others with their row (from 1 in
// this read) once their counts are checked, and an error it raises names the file's line. A
// repeated index of a line keeps a cell for each of its entries.
template <class F> int ReadLines(TTextReader& Reader, int nMax, const F& Add) {
  int lines = 0;
  while (!Reader.Eof()) {
    ++lines;
    if (lines <= MaxBound) {
      const std::unique_ptr<LRDsc> v = ReadLnSVM(Reader, ERepeatedIndex::CountEach);
      Reader.Place().Reading([&] {
        CheckCounts(*v);
        Add(*v, lines);
      });
    } else {
      Reader.ReadLine();
    }
    if (nMax < 0 ? Reader.Eof() : lines >= nMax) break;
  }
  return lines;
}

} // namespace

std::unique_ptr<TGTMBase> TGTMSparse::Create() {
  return std::make_unique<TGTMSparse>();
}

void TGTMSparse::Init() {
  TGTMBase::Init();
  DimR();
}

void TGTMSparse::Init(int K, int M, double sigma) {
  TGTMBase::Init(K, M, sigma);
  if (!ModelLoaded) BandedWeights();
  NormalizeByColumn(W, 1, D, 1, M);
}

void TGTMSparse::BandedWeights() {
  const double dmax = std::max(D, M) - 1;
  if (dmax == 0)
    throw EGTMError("ERROR TGTMSparse.Init: the initial weights need more than one descriptor "
                    "or more than one trait (D = 1 and M = 1).");
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) W[d][m] = 1 - std::abs(d - m) / dmax;
}

void TGTMSparse::Project() {
  TGTMBase::Project();
}

void TGTMSparse::Project(const TSMatrix&) {
  throw EAbstractError();
}

void TGTMSparse::ReadMols(TTextReader& Reader, int nMax) {
  N = 0;
  D = 0;
  N = ReadLines(Reader, nMax, [&](const LRDsc& V, int Row) {
    N = Row;
    for (const RDsc& e : V) CheckAttributeIndex(e.Idx);
    for (const RDsc& e : V) S.AddElement(Row, e.Idx, e.Val);
  });
  CheckLineCount(N);
  D = S.MaxCol;
}

void TGTMSparse::ReadMols(TTextReader& Reader, TSMatrix& Rows, int& n, int nMax) {
  const int lines = ReadLines(Reader, nMax, [&](const LRDsc& V, int Row) {
    int beyond = 0;
    for (const RDsc& e : V) {
      if (e.Idx <= D)
        Rows.AddElement(Row, e.Idx, e.Val);
      else
        ++beyond;
    }
    Reader.BeyondModel.Add(beyond, Reader.Line());
    n = Rows.MaxRow;
  });
  CheckLineCount(lines);
}

} // namespace pardel
