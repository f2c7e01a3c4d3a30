// Dense matrix routines: text blocks, row and column normalisation, copies, transposes and
// products. Bounds are explicit and not checked: every element a range names must exist.
#pragma once

#include "ustrlist.h"
#include "utypes.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace pardel {

// Text blocks: one line per row (per column for the T forms), fixed-5 values joined by
// ",". A line always starts with the value at the first index of its range. The named
// forms wrap the lines between a header and a footer that carry Name. The forms without
// SL write the lines to standard output, each ending with a line feed, then one more.
void PrintMat(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SL);
void PrintMat(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2,
              TStringList& SL);
void PrintMatT(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2, TStringList& SL);
void PrintMatT(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2,
               TStringList& SL);
void PrintVec(const TVector& V, int Lb, int Ub, TStringList& SL);
void PrintVec(const TVector& V, const std::string& Name, int Lb, int Ub, TStringList& SL);

// A named-block file whose lines are not laid out as the writer lays them out: a first line
// that is no header (taken as one, it would lose a row), or a row of more values than the
// block has columns.
struct EBlockLayout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether Line is the header of a named block (of any name), blanks at its end aside.
bool IsBlockHeader(const std::string& Line);
// Refuses the lines of a file whose first line is no header, which is therefore no named block
// at all: raises an EFileError of FileName at line 1 carrying EBlockLayout "The file "<name>" is
// not a named matrix block: its first line, "<its first 40 characters>", is not a block's
// header." A file of nothing but blank lines passes, for RequireBlockFooter to refuse as cut
// short.
void RequireBlockHeader(const TStringList& Lines, const std::string& FileName);
// Whether Line is the footer of a named block (of any name), blanks at its end aside, so that
// readers of such files can tell a whole file from one cut short.
bool IsBlockFooter(const std::string& Line);
// Refuses the lines of a named-block file whose last line that is not blank is no footer (a
// file of no such line too): raises an EFileError of FileName at that line, carrying ECutShort
// "The file "<name>" looks cut short: its last line is not the footer of a named block."
void RequireBlockFooter(const TStringList& Lines, const std::string& FileName);
// Runs Row(i) for the index i (line i + 1) of every row of a file of named blocks as the writer
// appends them (header, rows, footer, the next block's header, ...), in order; headers and
// footers may carry any name, and blank lines after the last footer hold nothing. Refused, as
// EFileErrors of FileName at their line: before any row, a first line that is no header
// (RequireBlockHeader), then a last line that is no footer (RequireBlockFooter); then a header
// inside a block, whose block lost its footer (ECutShort), and a line after a footer that is no
// header (EBlockLayout). An error of Row goes on at its line, with CauseOf(error, i) as for
// ReadEachLine.
void EachBlockRow(
    const TStringList& Lines, const std::string& FileName, const std::function<void(int)>& Row,
    const std::function<std::string(const std::exception&, int)>& CauseOf =
        [](const std::exception&, int) { return std::string(); });

void PrintMat(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMat(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMatT(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintMatT(const TMatrix& M, const std::string& Name, int Lb1, int Ub1, int Lb2, int Ub2);
void PrintVec(const TVector& V, int Lb, int Ub);
void PrintVec(const TVector& V, const std::string& Name, int Lb, int Ub);

// Normalisation: the range is summed in ascending index order; a sum of exactly 0 sets the
// range to 0, any other sum (NaN included) divides it.
void NormalizeByLine1(const TMatrix& M, int Lb, int Ub, int Row);
void NormalizeByColumn1(const TMatrix& M, int Lb, int Ub, int Col);
void NormalizeByLine(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2);
void NormalizeByColumn(const TMatrix& M, int Lb1, int Ub1, int Lb2, int Ub2);

void MatCopy(const TMatrix& A, const TMatrix& B, int Lb, int Ub);
void VecCopy(const TVector& A, const TVector& B, int Lb, int Ub);

// In place on the square block Lb..Ub.
void MatTTranspose(const TMatrix& M, int Lb, int Ub);
// Y[s1 + l][d1 + k] := X[r1 + k][c1 + l]; KernelBadDimension when the shapes differ.
void MatTTranspose(const TMatrix& X, const TMatrix& Y, int r1, int c1, int r2, int c2, int s1,
                   int d1, int s2, int d2);

// Note the bound order: first row, first column, last row, last column.
void MatColDiv(const TMatrix& M, const TVector& V, int r1, int c1, int r2, int c2);
void MatColEuclNorm(const TMatrix& M, int r1, int c1, int r2, int c2);

// R is sized afresh to 0..Ub1 x 0..Ub2 (all zero) before the block is summed.
void MatMatAdd(const TMatrix& A, const TMatrix& B, TMatrix& R, int Lb1, int Ub1, int Lb2, int Ub2);

// Products accumulate each result element from 0 in ascending k; R and W must not share
// storage with an operand.
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb, int Ub);
void MatMatMult(const TMatrix& A, const TMatrix& B, const TMatrix& R, int k1, int k2, int r1,
                int r2, int c1, int c2);
void MatMatDivEle(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb1, int Ub1, int Lb2,
                  int Ub2);
void MatMatMultEle(const TMatrix& A, const TMatrix& B, const TMatrix& R, int Lb1, int Ub1, int Lb2,
                   int Ub2);
void MatVecMult(const TMatrix& M, const TVector& V, const TVector& W, int Lb, int Ub);

} // namespace pardel
