/*
 * Keeps a sparse matrix as a list of (Row, Col, Value) cells in the order they were added, found
 * by linear search, and tracks the largest row and column seen. The element-wise product and
 * quotient walk one operand and pair each of its cells with the first unmatched cell of the other
 * operand at the same position. Only positions present in both can reach the result. The dense
 * products share one routine that checks every index the cells will touch, clears the target
 * block, then adds each cell's contribution, so a bad index throws before Res is written.
 */
#include "ULinAlgSparse.h"

#include "unumtext.h"
#include "ustrlist.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

namespace pardel {

PTRecMatrix TSMatrix::Items(int Pos) {
  if (Pos < 0 || Pos >= Count()) throw ListIndexError(Pos);
  return &cells_[Pos];
}

const TRecMatrix* TSMatrix::Items(int Pos) const {
  if (Pos < 0 || Pos >= Count()) throw ListIndexError(Pos);
  return &cells_[Pos];
}

void TSMatrix::Clear() {
  cells_.clear();
  MaxCol = 0;
  MaxRow = 0;
}

void TSMatrix::AddElement(int32_t Row, int32_t Col, double Value) {
  // Duplicates are not merged and MaxRow and MaxCol only grow here; since they start at 0, a cell
  // with a negative row or column leaves them at 0.
  MaxRow = std::max(MaxRow, Row);
  MaxCol = std::max(MaxCol, Col);
  cells_.push_back({Row, Col, Value});
}

void TSMatrix::DeleteElement(int32_t Row, int32_t Col) {
  int pos;
  if (FindItem(Row, Col, pos)) DeleteElement(pos);
}

void TSMatrix::DeleteElement(int Pos) {
  // Called only for its range check, so a bad Pos throws ListIndexError before anything is erased.
  Items(Pos); // checks Pos
  cells_.erase(cells_.begin() + Pos);
  // Recomputed from scratch because the erased cell may have held the maximum: with rows 2 and 5,
  // deleting the row-5 cell leaves MaxRow 2, and an emptied list leaves 0.
  MaxRow = 0;
  MaxCol = 0;
  for (const TRecMatrix& c : cells_) {
    MaxRow = std::max(MaxRow, c.Row);
    MaxCol = std::max(MaxCol, c.Col);
  }
}

PTRecMatrix TSMatrix::FindItem(int32_t Row, int32_t Col, int& Pos) {
  // The scan runs in insertion order, so of several cells at one position the earliest is
  // returned, at a cost linear in Count.
  for (Pos = 0; Pos < Count(); ++Pos)
    if (cells_[Pos].Row == Row && cells_[Pos].Col == Col) return &cells_[Pos];
  // The loop leaves Pos at Count, which is reset to -1 so a miss cannot be mistaken for a
  // position.
  Pos = -1;
  return nullptr;
}

double TSMatrix::FindValue(int32_t Row, int32_t Col, int& Pos) {
  const PTRecMatrix cell = FindItem(Row, Col, Pos);
  // An absent cell and a stored 0 both read as 0.0; only Pos tells them apart.
  return cell ? cell->Value : 0.0;
}

void TSMatrix::PrintSMatrix() const {
  if (cells_.empty()) return;
  std::string text;
  for (size_t k = 0; k < cells_.size(); ++k) {
    const TRecMatrix& c = cells_[k];
    // Only neighbours are compared, so unsorted cells with rows 1, 2, 1 print on three lines.
    if (k > 0 && c.Row != cells_[k - 1].Row) text += '\n';
    text.append(std::to_string(c.Row)).append(",").append(std::to_string(c.Col)).append(":");
    text.append(FloatToGeneral(c.Value, 3)).append(" ");
  }
  std::cout << text << '\n' << std::flush;
}

namespace {

// Res := Op(walked value, searched value) for each cell of Walked and the first cell of
// Searched at its position not matched before, when that cell's value is not 0.
template <class Op>
void ElementWise(const TSMatrix& Walked, const TSMatrix& Searched, TSMatrix& Res, Op op) {
  // One flag per Searched cell, so repeated positions pair one-to-one: two Walked cells at (1,1)
  // against a single Searched cell there give one result cell, and the second Walked cell adds
  // nothing.
  std::vector<char> matched(Searched.Count(), 0);
  for (const TRecMatrix& w : Walked) {
    int k = 0;
    for (const TRecMatrix& s : Searched) {
      if (!matched[k] && s.Row == w.Row && s.Col == w.Col) {
        // A zero-valued Searched cell stops the search without being marked, so that Walked cell
        // adds nothing and the zero is never used as an operand.
        if (s.Value != 0) {
          Res.AddElement(w.Row, w.Col, op(w.Value, s.Value));
          matched[k] = 1;
        }
        break;
      }
      ++k;
    }
  }
}

} // namespace

void MatElemProduct(const TSMatrix& A, const TSMatrix& B, TSMatrix& Res) {
  Res.Clear();
  // The product does not depend on operand order, so the shorter list is walked to shorten the
  // outer loop.
  const bool walkA = A.Count() <= B.Count();
  ElementWise(walkA ? A : B, walkA ? B : A, Res, [](double x, double v) { return v * x; });
}

void MatElemDiv(const TSMatrix& A, const TSMatrix& B, TSMatrix& Res) {
  Res.Clear();
  // Order matters for a quotient, so A is always walked and B's zero cells are skipped, never used
  // as divisors.
  ElementWise(A, B, Res, [](double x, double v) { return x / v; });
}

namespace {

bool Inside(const TMatrix& M, long long i, long long j) {
  // Indices count from 0 up to Length()-1 and RowLength()-1.
  return i >= 0 && i < M.Length() && j >= 0 && j < M.RowLength();
}
// Elements M[Lo..Hi][Col], or none when the range is empty.
bool ColumnFits(const TMatrix& M, int Lo, int Hi, int32_t Col) {
  // Checking both ends suffices because the rows in between lie between them.
  return Lo > Hi || (Inside(M, Lo, Col) && Inside(M, Hi, Col));
}
// Elements M[Row][Lo..Hi].
bool RowFits(const TMatrix& M, int32_t Row, int Lo, int Hi) {
  return Lo > Hi || (Inside(M, Row, Lo) && Inside(M, Row, Hi));
}

// Checks that the block and every element the cells reach exist (Fits), clears the block of
// Res, then adds the contribution of each cell in list order (Add).
template <class Fits, class Add>
void DenseProduct(const TSMatrix& S, const TMatrix& Res, int Lb1, int Ub1, int Lb2, int Ub2,
                  Fits fits, Add add) {
  // With both ranges non-empty, the two corners inside Res place the whole rectangle inside it; an
  // empty range clears nothing.
  bool ok = Lb1 > Ub1 || Lb2 > Ub2 || (Inside(Res, Lb1, Lb2) && Inside(Res, Ub1, Ub2));
  // All cells are checked before any write; checking inside the adds would leave Res half updated
  // when one failed.
  for (const TRecMatrix& c : S) ok = ok && fits(c);
  if (!ok) throw std::out_of_range("Sparse product: an element lies outside its matrix");
  // Duplicate cells both add, so they sum: cells (1,2,3) and (1,2,4) in SMatTMatMult give
  // Res[1][j] += 7 * T[2][j].
  for (int i = Lb1; i <= Ub1; ++i)
    for (int j = Lb2; j <= Ub2; ++j) Res[i][j] = 0;
  for (const TRecMatrix& c : S) add(c);
}

} // namespace

void TMatSMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                  int Lb2, int Ub2) {
  DenseProduct(
      S, Res, Lb1, Ub1, Lb2, Ub2,
      [&](const TRecMatrix& c) {
        // A cell (2, 3, 0.5) reads column 2 of T and writes column 3 of Res over rows Lb1..Ub1,
        // giving the dense-times-sparse product on those rows.
        return ColumnFits(Res, Lb1, Ub1, c.Col) && ColumnFits(T, Lb1, Ub1, c.Row);
      },
      [&](const TRecMatrix& c) {
        for (int i = Lb1; i <= Ub1; ++i) Res[i][c.Col] += c.Value * T[i][c.Row];
      });
}

void TMatTSMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                   int Lb2, int Ub2) {
  DenseProduct(
      S, Res, Lb1, Ub1, Lb2, Ub2,
      [&](const TRecMatrix& c) {
        // Here T is read along its row c.Row, so that row must hold columns Lb1..Ub1, giving T
        // transposed times S.
        return ColumnFits(Res, Lb1, Ub1, c.Col) && RowFits(T, c.Row, Lb1, Ub1);
      },
      [&](const TRecMatrix& c) {
        for (int i = Lb1; i <= Ub1; ++i) Res[i][c.Col] += c.Value * T[c.Row][i];
      });
}

void SMatTMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                  int Lb2, int Ub2) {
  DenseProduct(
      S, Res, Lb1, Ub1, Lb2, Ub2,
      [&](const TRecMatrix& c) {
        // Each cell reads row c.Col of T and writes row c.Row of Res over columns Lb2..Ub2, giving
        // S times T.
        return RowFits(Res, c.Row, Lb2, Ub2) && RowFits(T, c.Col, Lb2, Ub2);
      },
      [&](const TRecMatrix& c) {
        for (int j = Lb2; j <= Ub2; ++j) Res[c.Row][j] += c.Value * T[c.Col][j];
      });
}

void SMatTMatMultT(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                   int Lb2, int Ub2) {
  DenseProduct(
      S, Res, Lb1, Ub1, Lb2, Ub2,
      [&](const TRecMatrix& c) {
        // The same row-wise product, but the column range of both Res and T is Lb1..Ub1.
        return RowFits(Res, c.Row, Lb1, Ub1) && RowFits(T, c.Col, Lb1, Ub1);
      },
      [&](const TRecMatrix& c) {
        for (int j = Lb1; j <= Ub1; ++j) Res[c.Row][j] += c.Value * T[c.Col][j];
      });
}

} // namespace pardel
