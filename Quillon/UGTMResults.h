// The result files of a run besides its model file: their names, their blocks and their
// writers.
#pragma once

#include "UGTMBase.h"
#include "ubytesink.h"
#include "ustrlist.h"
#include "utypes.h"

#include <functional>
#include <string>

namespace pardel {

class TcGTM;

// Where a run writes the result file of a name.
using TResultPlace = std::function<TByteSink&(const std::string& FileName)>;

// Base with the extension of its file-name part replaced by Suffix (/data/run.old and
// /data/run both give /data/runR.svm for "R.svm").
std::string ResultFileName(const std::string& Base, const std::string& Suffix);

// Appends the lines (each with a line feed) to the sink.
void AppendLines(TByteSink& Sink, const TStringList& Lines);
// Writes the lines to the sink, replacing whatever it held.
void ReplaceLines(TByteSink& Sink, const TStringList& Lines);
// The block Name of rows 1..Rows, columns First..Last of X (transposed when Transposed: each
// column a line) for the result file FileName. A value that is not a number is refused first:
// "ERROR: the <Step> gives values that are not numbers (<FileName>)".
TStringList ResultBlock(const TMatrix& X, const char* Name, int Rows, int First, int Last,
                        bool Transposed, const std::string& FileName, const char* Step);

// Refuses principal axes that do not cover D x 3 (a model file without that element).
void CheckPrincipalAxes(const TMatrix& PC123, int D);

// Rows 1..Count of X (columns 1..D) on the three principal axes: the Count x 3 matrix with
// [r][j] = sum over d of PC123[d][j] * X[r][d]. Refused as CheckPrincipalAxes refuses.
TMatrix PrincipalCoordinates(const TMatrix& X, int Count, int D, const TMatrix& PC123);

// The result files of a model: R.mat (when WriteRMatrix), R.svm, Prj.mat, and for a classic
// model with SaveInfo WPhi.mat, PC123.mat and WPhi3D.mat, each written at Place(its name).
// Values that are not numbers are refused as ResultBlock refuses them, Step the step of the
// run that gave them.
void WriteGTMMat(const TGTMBase& Model, const std::string& Base, bool SaveInfo, bool WriteRMatrix,
                 const TResultPlace& Place, const char* Step);

} // namespace pardel
