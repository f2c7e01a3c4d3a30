#include "ulinalg.h"

#include "ufileerror.h"
#include "unumtext.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace pardel {

namespace {

// Fixed parts of a named block's header and footer, eleven characters each.
const char kHeaderOpen[] = "*.*.*.*.*/ ";
const char kHeaderClose[] = " \\*.*.*.*.*";
const char kFooterOpen[] = ".*.*.*.*.\\ ";
const char kFooterClose[] = " /.*.*.*.*.";

// The value at First, then Extra more values Stride apart, joined by ",".
std::string BlockLine(const double* First, size_t Stride, int Extra) {
  std::string line = FloatToFixed5(First[0]);
  for (int k = 1; k <= Extra; ++k) {
    line += ',';
    line += FloatToFixed5(First[k * Stride]);
  }
  return line;
}

template <class Body> void Named(const std::string& Name, TStringList& SL, Body body) {
  SL.Add(kHeaderOpen + Name + kHeaderClose);
  body();
  SL.Add(kFooterOpen + Name + kFooterClose);
}

// Builds the lines in a list of its own and writes them out, the block followed by an
// empty line.
template <class Fill> void ToStdout(Fill fill) {
  TStringList SL;
  fill(SL);
  const std::string text = SL.Text() + '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
}

size_t Stride(const TMatrix& M) {
  return static_cast<size_t>(M.RowLength());
}

// Ranges are walked by pointer; the pointers come from the handle once per row.
void ScaleToSum(double* First, size_t Stride, int Count) {
  double s = 0;
  for (int k = 0; k < Count; ++k) s = s + First[k * Stride];
  for (int k = 0; k < Count; ++k) First[k * Stride] = s == 0 ? 0.0 : First[k * Stride] / s;
}

// Divides each of the Count values by its own sum; a sum of exactly 0 gives 0.
void DivideBySums(double* Row, const double* Sums, int Count) {
  for (int j = 0; j < Count; ++j) {
    const double q = Row[j] / Sums[j]; // computed always, so the loop has no branch
    Row[j] = Sums[j] == 0 ? 0.0 : q;
  }
}

// Line without the blanks at its end, which an editor may leave or add.
std::string_view WithoutTrailingBlanks(std::string_view Line) {
  while (!Line.empty() && static_cast<unsigned char>(Line.back()) <= ' ') Line.remove_suffix(1);
  return Line;
}

// Whether Line, blanks at its end aside, is Open, a name, then Close.
bool IsBlockMark(std::string_view Line, std::string_view Open, std::string_view Close) {
  Line = WithoutTrailingBlanks(Line);
  return Line.size() >= Open.size() + Close.size() && Line.starts_with(Open) &&
         Line.ends_with(Close);
}

// The index of the last line that is not blank, -1 when there is none.
int LastTextLine(const TStringList& Lines) {
  int last = Lines.Count() - 1;
  while (last >= 0 && WithoutTrailingBlanks(Lines[last]).empty()) --last;
  return last;
}

// The start of a line for a message: a line of another kind of file may be thousands of
// characters long. The cut never splits a character of several bytes.
std::string LineExcerpt(std::string_view Line) {
  constexpr size_t Shown = 40;
  Line = WithoutTrailingBlanks(Line);
  if (Line.size() <= Shown) return std::string(Line);
  size_t cut = Shown;
  while (cut > 0 && (static_cast<unsigned char>(Line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(Line.substr(0, cut)) + "...";
}

} // namespace

bool IsBlockHeader(const std::string& Line) {
  return IsBlockMark(Line, kHeaderOpen, kHeaderClose);
}

void RequireBlockHeader(const TStringList& Lines, const std::string& FileName) {
  if (LastTextLine(Lines) < 0 || IsBlockHeader(Lines[0])) return;
  RefuseAt(FileName, 1,
           EBlockLayout("The file \"" + FileName +
                        "\" is not a named matrix block: its first line, \"" +
                        LineExcerpt(Lines[0]) + "\", is not a block's header."));
}

bool IsBlockFooter(const std::string& Line) {
  return IsBlockMark(Line, kFooterOpen, kFooterClose);
}

void RequireBlockFooter(const TStringList& Lines, const std::string& FileName) {
  const int last = LastTextLine(Lines);
  if (last >= 0 && IsBlockFooter(Lines[last])) return;
  RefuseAt(FileName, last + 1,
           ECutShort("The file \"" + FileName +
                     "\" looks cut short: its last line is not the footer of a named block."));
}

void EachBlockRow(const TStringList& Lines, const std::string& FileName,
                  const std::function<void(int)>& Row,
                  const std::function<std::string(const std::exception&, int)>& CauseOf) {
  // Both ends first, so that no row is taken from a file that is refused. A file that does not
  // start as a named block is some other file, whatever its last line; only one that starts as
  // one can have been cut short.
  RequireBlockHeader(Lines, FileName);
  RequireBlockFooter(Lines, FileName);
  bool inBlock = true;
  // Blank lines after the last footer hold nothing.
  ReadEachLine(
      FileName, 1, LastTextLine(Lines) + 1,
      [&](int i) {
        const std::string& line = Lines[i];
        if (!inBlock) {
          if (!IsBlockHeader(line))
            throw EBlockLayout("The line after the footer of a named block is not the header of "
                               "the next block.");
          inBlock = true;
        } else if (IsBlockFooter(line)) {
          inBlock = false;
        } else if (IsBlockHeader(line)) {
          throw ECutShort("The named block before this header looks cut short: it has no footer.");
        } else {
          Row(i);
        }
      },
      CauseOf);
}

// ---- Text blocks ----

void PrintMat(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SL) {
  for (int i = Lb1; i <= Ub1; ++i) SL.Add(BlockLine(&M[i][Lb2], 1, Ub2 - Lb2));
}

void PrintMat(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2,
              TStringList& SL) {
  Named(Name, SL, [&] { PrintMat(M, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintMatT(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SL) {
  for (int j = Lb2; j <= Ub2; ++j) SL.Add(BlockLine(&M[Lb1][j], Stride(M), Ub1 - Lb1));
}

void PrintMatT(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2,
               TStringList& SL) {
  Named(Name, SL, [&] { PrintMatT(M, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintVec(const TVector& V, int Lb, int Ub, TStringList& SL) {
  SL.Add(BlockLine(&V[Lb], 1, Ub - Lb));
}

void PrintVec(const TVector& V, const std::string& Name, int Lb, int Ub, TStringList& SL) {
  Named(Name, SL, [&] { PrintVec(V, Lb, Ub, SL); });
}

void PrintMat(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2) {
  ToStdout([&](TStringList& SL) { PrintMat(M, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintMat(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2) {
  ToStdout([&](TStringList& SL) { PrintMat(M, Name, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintMatT(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2) {
  ToStdout([&](TStringList& SL) { PrintMatT(M, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintMatT(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2) {
  ToStdout([&](TStringList& SL) { PrintMatT(M, Name, Lb1, Ub1, Lb2, Ub2, SL); });
}

void PrintVec(const TVector& V, int Lb, int Ub) {
  ToStdout([&](TStringList& SL) { PrintVec(V, Lb, Ub, SL); });
}

void PrintVec(const TVector& V, const std::string& Name, int Lb, int Ub) {
  ToStdout([&](TStringList& SL) { PrintVec(V, Name, Lb, Ub, SL); });
}

// ---- Normalisation ----

void NormalizeByLine1(const TMatrix& M, int Lb, int Ub, int Row) {
  ScaleToSum(&M[Row][Lb], 1, Ub - Lb + 1);
}

void NormalizeByColumn1(const TMatrix& M, int Lb, int Ub, int Col) {
  ScaleToSum(&M[Lb][Col], Stride(M), Ub - Lb + 1);
}

void NormalizeByLine(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i) NormalizeByLine1(M, Lb2, Ub2, i);
}

// Walks memory row by row: all column sums grow together, each still in ascending row
// order, so the result is that of normalising one column after the other.
void NormalizeByColumn(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2) {
  if (Ub2 < Lb2) return;
  const int n = Ub2 - Lb2 + 1;
  std::vector<double> sums(static_cast<size_t>(n), 0.0);
  for (int i = Lb1; i <= Ub1; ++i) {
    const double* row = &M[i][Lb2];
    for (int j = 0; j < n; ++j) sums[j] = sums[j] + row[j];
  }
  for (int i = Lb1; i <= Ub1; ++i) DivideBySums(&M[i][Lb2], sums.data(), n);
}

// ---- Copies and transposes ----

void MatCopy(const TMatrix& A, const TMatrix& B, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* a = A[i];
    double* b = B[i];
    for (int j = Lb; j <= Ub; ++j) b[j] = a[j];
  }
}

void VecCopy(const TVector& A, const TVector& B, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) B[i] = A[i];
}

void MatTTranspose(const TMatrix& M, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i)
    for (int j = i + 1; j <= Ub; ++j) std::swap(M[i][j], M[j][i]);
}

void MatTTranspose(const TMatrix& X, const TMatrix& Y, int r1, int c1, int r2, int c2, int s1,
                   int d1, int s2, int d2) {
  if (r2 - r1 != d2 - d1 || c2 - c1 != s2 - s1) {
    SetErrCode(KernelBadDimension);
    return;
  }
  for (int k = 0; k <= r2 - r1; ++k) {
    const double* x = &X[r1 + k][c1];
    for (int l = 0; l <= c2 - c1; ++l) Y[s1 + l][d1 + k] = x[l];
  }
}

// ---- Column scalings ----

void MatColDiv(const TMatrix& M, const TVector& V, int r1, int c1, int r2, int c2) {
  for (int i = r1; i <= r2; ++i) {
    double* m = M[i];
    for (int j = c1; j <= c2; ++j) m[j] = m[j] / V[j];
  }
}

// Row by row like NormalizeByColumn; each column's sum of squares in ascending row order.
void MatColEuclNorm(const TMatrix& M, int r1, int c1, int r2, int c2) {
  if (c2 < c1) return;
  const int n = c2 - c1 + 1;
  std::vector<double> norms(static_cast<size_t>(n), 0.0);
  for (int i = r1; i <= r2; ++i) {
    const double* row = &M[i][c1];
    for (int j = 0; j < n; ++j) norms[j] = norms[j] + row[j] * row[j];
  }
  for (double& v : norms) v = std::sqrt(v);
  for (int i = r1; i <= r2; ++i) {
    double* row = &M[i][c1];
    for (int j = 0; j < n; ++j) row[j] = row[j] / norms[j];
  }
}

// ---- Sums and products ----

void MatMatAdd(const TMatrix& A, const TMatrix& B, TMatrix& R, int Lb1, int Ub1, int Lb2, int Ub2) {
  const TMatrix a = A, b = B; // R may be the caller's A or B: keep the operands alive
  R = TMatrix();
  DimMatrix(R, Ub1, Ub2);
  for (int i = Lb1; i <= Ub1; ++i) {
    const double *ai = a[i], *bi = b[i];
    double* ri = R[i];
    for (int j = Lb2; j <= Ub2; ++j) ri[j] = ai[j] + bi[j];
  }
}

void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb, int Ub) {
  MatMatMult(A, B, R, Lb, Ub, Lb, Ub, Lb, Ub);
}

// Loops i, k, j: the inner loop runs along rows of B and R, and every R[i][j] still
// receives its terms in ascending k.
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& R, int k1, int k2, int r1,
                int r2, int c1, int c2) {
  for (int i = r1; i <= r2; ++i) {
    double* ri = R[i];
    for (int j = c1; j <= c2; ++j) ri[j] = 0;
    for (int k = k1; k <= k2; ++k) {
      const double aik = A[i][k];
      const double* bk = B[k];
      for (int j = c1; j <= c2; ++j) ri[j] = ri[j] + aik * bk[j];
    }
  }
}

void MatMatDivEle(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb1, int Ub1, int Lb2,
                  int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i) {
    const double *ai = A[i], *bi = B[i];
    double* ri = R[i];
    for (int j = Lb2; j <= Ub2; ++j) ri[j] = ai[j] / bi[j];
  }
}

void MatMatMultEle(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb1, int Ub1, int Lb2,
                   int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i) {
    const double *ai = A[i], *bi = B[i];
    double* ri = R[i];
    for (int j = Lb2; j <= Ub2; ++j) ri[j] = ai[j] * bi[j];
  }
}

void MatVecMult(const TMatrix& M, const TVector& V, const TVector& W, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* m = M[i];
    double s = 0;
    for (int j = Lb; j <= Ub; ++j) s = s + m[j] * V[j];
    W[i] = s;
  }
}

} // namespace pardel
