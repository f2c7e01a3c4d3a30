// A sparse matrix as an unordered list of cells, and products between sparse and dense matrices.
#pragma once

#include "utypes.h"

#include <cstdint>
#include <vector>

namespace pardel {

struct TRecMatrix {
  int32_t Row = 0;
  int32_t Col = 0;
  double Value = 0;
};
using PTRecMatrix = TRecMatrix*;

// Cells keep the order in which they were added; two cells may share a position, and a
// position without a cell counts as 0. Cells live in one contiguous block: a PTRecMatrix
// handed out stays valid until the matrix next gains or loses a cell.
class TSMatrix {
public:
  int32_t MaxRow = 0; // largest Row added since creation or the last Clear; 0 when empty
  int32_t MaxCol = 0;

  int Count() const { return static_cast<int>(cells_.size()); }
  // Checked access; a position outside 0..Count-1 raises "List index (%d) out of bounds".
  PTRecMatrix Items(int Pos);
  const TRecMatrix* Items(int Pos) const;
  std::vector<TRecMatrix>::const_iterator begin() const { return cells_.begin(); }
  std::vector<TRecMatrix>::const_iterator end() const { return cells_.end(); }

  void Clear();
  void AddElement(int32_t Row, int32_t Col, double Value);
  // Removes the first cell at (Row, Col), if any.
  void DeleteElement(int32_t Row, int32_t Col);
  // Removes the cell at Pos and recomputes MaxRow and MaxCol from the remaining cells.
  void DeleteElement(int Pos);
  // The first cell at (Row, Col) and its position; nullptr and -1 when there is none.
  PTRecMatrix FindItem(int32_t Row, int32_t Col, int& Pos);
  // The value of that first cell and its position; 0 and -1 when there is none.
  double FindValue(int32_t Row, int32_t Col, int& Pos);
  // The cells on standard output as "Row,Col:Value " with three significant digits, a new
  // line whenever Row changes from one cell to the next.
  void PrintSMatrix() const;

private:
  std::vector<TRecMatrix> cells_;
};

// Res := the element-wise product of A and B (each cell of the operand with fewer cells, A on
// a tie, meets the first unmatched cell of the other at its position).
void MatElemProduct(const TSMatrix& A, const TSMatrix& B, TSMatrix& Res);
// Res := the element-wise quotient of A by the non-zero cells of B.
void MatElemDiv(const TSMatrix& A, const TSMatrix& B, TSMatrix& Res);

// Dense products. Each clears Res over rows Lb1..Ub1 and columns Lb2..Ub2, then adds the
// contribution of every cell (r, c, v) of S. A cleared block outside Res, or a cell whose
// elements lie outside T or Res, raises std::out_of_range before anything changes.
// Res[i][c] += v * T[i][r] for i = Lb1..Ub1.
void TMatSMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                  int Lb2, int Ub2);
// Res[i][c] += v * T[r][i] for i = Lb1..Ub1.
void TMatTSMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                   int Lb2, int Ub2);
// Res[r][j] += v * T[c][j] for j = Lb2..Ub2.
void SMatTMatMult(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                  int Lb2, int Ub2);
// Res[r][j] += v * T[c][j] for j = Lb1..Ub1.
void SMatTMatMultT(const TSMatrix& S, const TMatrix& T, const TMatrix& Res, int Lb1, int Ub1,
                   int Lb2, int Ub2);

} // namespace pardel
