/*
 * Writes the result files of a run through the sinks that a caller's Place gives for each file
 * name. Names come from the base with its extension replaced. Every matrix is checked for values
 * that are not numbers before it is formatted, so a refused block writes nothing to its sink.
 * WriteGTMMat appends R.mat, R.svm and Prj.mat when R and Proj hold data. A classic model with
 * SaveInfo also gets WPhi, PC123 and WPhi3D, which replace their files' contents.
 */
#include "UGTMResults.h"

#include "UcGTM.h"
#include "ulinalg.h"
#include "unumtext.h"

#include <string>
#include <utility>

namespace pardel {

namespace {

std::string LinesText(const TStringList& Lines) {
  std::string text;
  for (const std::string& line : Lines.Lines) {
    text += line;
    text += '\n';
  }
  return text;
}

[[noreturn]] void NotNumbersIn(const std::string& FileName, const char* Step) {
  throw EGTMError(std::string("ERROR: the ") + Step + " gives values that are not numbers (" +
                  FileName + ")");
}

// " k:r" for one node of an R.svm line.
void AddNode(std::string& Line, int k, const std::string& Value) {
  Line += ' ';
  Line += std::to_string(k);
  Line += ':';
  Line += Value;
}

void RSvmLines(const TGTMBase& Model, const std::string& FileName, const char* Step,
               TStringList& SL) {
  // Null for a model that is not classic; such lines start with "?" instead of a log-likelihood.
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  const int K = Model.K;
  // All of R and LLn are checked before any line is built, so a refusal leaves SL unchanged.
  if (!AllFinite(Model.R, K, 1, Model.N) || (classic && !AllFinite(classic->LLn, Model.N)))
    NotNumbersIn(FileName, Step);
  for (int n = 1; n <= Model.N; ++n) {
    std::string line = classic ? FloatToGeneral(classic->LLn[n], 8) : "?";
    // Nodes below K are kept only above 1e-5, while node K is always written, "0" when small, so
    // that every line ends with the last node.
    for (int k = 1; k < K; ++k) {
      const double r = Model.R[k][n];
      if (r > 0.00001) AddNode(line, k, FloatToGeneral(r, 8));
    }
    const double last = Model.R[K][n];
    AddNode(line, K, last > 0.00001 ? FloatToGeneral(last, 8) : "0");
    SL.Add(std::move(line));
  }
}

void WriteClassicInfo(const TcGTM& Model, const std::string& Base, const TResultPlace& Place,
                      const char* Step) {
  // The node images MatY on the three principal axes; missing axes are refused here, before any of
  // the three files is written.
  const TMatrix WPhi3D = PrincipalCoordinates(Model.MatY, Model.K, Model.D, Model.PC123);
  const std::string wphi = ResultFileName(Base, "WPhi.mat"), pc = ResultFileName(Base, "PC123.mat"),
                    wphi3D = ResultFileName(Base, "WPhi3D.mat");
  ReplaceLines(Place(wphi),
               ResultBlock(Model.MatY, "WPhi", Model.K, 1, Model.D, false, wphi, Step));
  ReplaceLines(Place(pc), ResultBlock(Model.PC123, "PC123", Model.D, 1, 3, false, pc, Step));
  ReplaceLines(Place(wphi3D), ResultBlock(WPhi3D, "WPhi3D", Model.K, 1, 3, false, wphi3D, Step));
}

} // namespace

std::string ResultFileName(const std::string& Base, const std::string& Suffix) {
  const size_t slash = Base.rfind('/');
  const size_t dot = Base.rfind('.');
  // A dot counts only after the last slash: "/data.v2/run" keeps its folder and gives
  // "/data.v2/runR.svm", and "run.tar" gives "runR.svm".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? Base.substr(0, dot) : Base) + Suffix;
}

void AppendLines(TByteSink& Sink, const TStringList& Lines) {
  Sink.Append(LinesText(Lines));
}

void ReplaceLines(TByteSink& Sink, const TStringList& Lines) {
  Sink.Replace(LinesText(Lines));
}

TStringList ResultBlock(const TMatrix& X, const char* Name, int Rows, int First, int Last,
                        bool Transposed, const std::string& FileName, const char* Step) {
  // Checked before PrintMat or PrintMatT runs, so no partial block is returned.
  if (!AllFinite(X, Rows, First, Last)) NotNumbersIn(FileName, Step);
  TStringList SL;
  if (Transposed)
    PrintMatT(X, Name, 1, Rows, First, Last, SL);
  else
    PrintMat(X, Name, 1, Rows, First, Last, SL);
  return SL;
}

void CheckPrincipalAxes(const TMatrix& PC123, int D) {
  if (PC123.High() < D || PC123.ColHigh() < 3)
    throw EGTMError("ERROR: the model holds no principal axes (PC123) for its " +
                    std::to_string(D) + " descriptors.");
}

TMatrix PrincipalCoordinates(const TMatrix& X, int Count, int D, const TMatrix& PC123) {
  CheckPrincipalAxes(PC123, D);
  TMatrix P;
  DimMatrix(P, Count, 3);
  for (int r = 1; r <= Count; ++r)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      // The dot product of row r of X with column j of PC123 over descriptors 1..D.
      for (int d = 1; d <= D; ++d) s += PC123[d][j] * X[r][d];
      P[r][j] = s;
    }
  return P;
}

void WriteGTMMat(const TGTMBase& Model, const std::string& Base, bool SaveInfo, bool WriteRMatrix,
                 const TResultPlace& Place, const char* Step) {
  // An empty R writes neither R file; Proj is handled on its own below.
  if (!Model.R.Empty()) {
    if (WriteRMatrix) {
      const std::string name = ResultFileName(Base, "R.mat");
      AppendLines(Place(name), ResultBlock(Model.R, "R", Model.K, 1, Model.N, true, name, Step));
    }
    const std::string name = ResultFileName(Base, "R.svm");
    TStringList SL;
    RSvmLines(Model, name, Step, SL);
    AppendLines(Place(name), SL);
  }
  if (!Model.Proj.Empty()) {
    const std::string name = ResultFileName(Base, "Prj.mat");
    AppendLines(Place(name), ResultBlock(Model.Proj, "Proj", Model.N, 1, 2, false, name, Step));
  }
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  if (classic && SaveInfo) WriteClassicInfo(*classic, Base, Place, Step);
}

} // namespace pardel
