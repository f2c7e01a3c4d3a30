#include "UGTMXML.h"

#include "UGTMMN.h"
#include "UcGTM.h"
#include "ufileerror.h"
#include "ulinalg.h"
#include "unumtext.h"
#include "usysutils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

namespace pardel {

namespace {

// Lenient numbers of the model file: a malformed value reads as 0.
double Lenient(std::string_view S) {
  double v = 0;
  return TryStrToFloat(S, v) ? v : 0.0;
}

// The text of the current element, refused when it carries none.
std::string Values(const pugi::xml_node& Node) {
  const char* text = Node.child_value();
  if (!*text)
    throw EXMLError(std::string("ERROR: the XML element ") + Node.name() + " holds no values.");
  return text;
}

// The line and column (both from 1, the column in bytes) of a byte offset of FileName; LF, CR
// and CR LF end a line.
std::pair<int, int> LineAndColumnOf(const std::string& FileName, ptrdiff_t Offset) {
  std::ifstream file(FileName, std::ios::binary);
  std::string text(static_cast<size_t>(std::max<ptrdiff_t>(Offset, 0)), '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()));
  int line = 1, column = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (text[i] != '\r') {
      ++column;
    }
  }
  return {line, column};
}

std::string LineAndColumn(const std::string& FileName, ptrdiff_t Offset) {
  const auto [line, column] = LineAndColumnOf(FileName, Offset);
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

TStringList CommaItems(std::string_view Line) {
  TStringList items;
  items.SetDelimitedText(Line, ',');
  return items;
}

TStringList TextLines(const pugi::xml_node& Node) {
  TStringList lines;
  lines.SetText(Values(Node));
  return lines;
}

void ReadRowVector(const pugi::xml_node& Node, TVector& V, int D) {
  const TStringList items = CommaItems(Values(Node));
  for (int i = 0; i < D; ++i) V[i + 1] = Lenient(items.Get(i));
}

void SetInt(pugi::xml_node& Node, const char* Name, int Value) {
  Node.append_attribute(Name).set_value(std::to_string(Value).c_str());
}

void SetFixed(pugi::xml_node& Node, const char* Name, double Value) {
  Node.append_attribute(Name).set_value(FloatToFixed5(Value).c_str());
}

int IntAttribute(const pugi::xml_node& Node, const char* Name) {
  return StrToInt(Node.attribute(Name).value());
}

// A size of the file that the model's arrays and lattices are built from: one they could not
// hold, or that leaves them without a row, is refused before anything is sized from it.
int SizeAttribute(const pugi::xml_node& Node, const char* Name, const char* What) {
  const int size = IntAttribute(Node, Name);
  if (size < 1) throw BelowMinimumAllowed(std::string(What) + " " + Name, size);
  if (size > MaxBound) throw OverMaximumAllowed(What, size);
  return size;
}

// The RBF width of the Manifold element: the basis divides by its square, so 0 and a width
// that is not finite are refused.
double WidthAttribute(const pugi::xml_node& Node, bool Strict) {
  const char* text = Node.attribute("sigma").value();
  const double sigma = Strict ? StrToFloat(text) : Lenient(text);
  if (sigma == 0 || !std::isfinite(sigma))
    throw EGTMError(std::string("ERROR: RBF width sigma (") + text +
                    ") is not allowed (it must be finite and not 0)");
  return sigma;
}

// K and M of the Manifold element.
void ReadMapSizes(const pugi::xml_node& Node, TGTMBase& Model) {
  Model.K = SizeAttribute(Node, "K", "number of samples");
  Model.M = SizeAttribute(Node, "M", "number of traits");
}

void WriteLines(std::ofstream& Out, const TStringList& Lines) {
  for (const std::string& line : Lines.Lines) {
    Out.write(line.data(), static_cast<std::streamsize>(line.size()));
    Out.put('\n');
  }
}

// " k:r" for one node of an R.svm line.
void AddNode(std::string& Line, int k, const std::string& Value) {
  Line += ' ';
  Line += std::to_string(k);
  Line += ':';
  Line += Value;
}

void RSvmLines(const TGTMBase& Model, TStringList& SL) {
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  const int K = Model.K;
  for (int n = 1; n <= Model.N; ++n) {
    std::string line = classic ? FloatToGeneral(classic->LLn[n], 8) : "?";
    for (int k = 1; k < K; ++k) {
      const double r = Model.R[k][n];
      if (r > 0.00001) AddNode(line, k, FloatToGeneral(r, 8));
    }
    const double last = Model.R[K][n];
    AddNode(line, K, last > 0.00001 ? FloatToGeneral(last, 8) : "0");
    SL.Add(std::move(line));
  }
}

void WriteClassicInfo(const TcGTM& Model, const std::string& Base, const TResultPlace& Place) {
  const TMatrix WPhi3D = PrincipalCoordinates(Model.MatY, Model.K, Model.D, Model.PC123);
  TStringList SL;
  PrintMat(Model.MatY, "WPhi", 1, Model.K, 1, Model.D, SL);
  SaveLinesToFile(Place(ResultFileName(Base, "WPhi.mat")), SL);
  SL.Clear();
  PrintMat(Model.PC123, "PC123", 1, Model.D, 1, 3, SL);
  SaveLinesToFile(Place(ResultFileName(Base, "PC123.mat")), SL);
  SL.Clear();
  PrintMat(WPhi3D, "WPhi3D", 1, Model.K, 1, 3, SL);
  SaveLinesToFile(Place(ResultFileName(Base, "WPhi3D.mat")), SL);
}

} // namespace

void TGTMXML::AppendElement(const char* Name, const TStringList& Lines) {
  pugi::xml_node e = Root_.append_child(Name);
  e.append_child(pugi::node_pcdata).set_value(Lines.Text().c_str());
  Current_ = e;
}

void TGTMXML::WriteGTMModel(const TGTMBase& Model, const std::string& FileName) {
  if (!Document_) {
    Document_ = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = Document_->append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
  }
  if (Document_->document_element())
    throw EXMLError("ERROR: the XML document already has its GTM element; use a new writer.");
  const auto* full = dynamic_cast<const TGTMFull*>(&Model);
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  Root_ = Document_->append_child("GTM");
  if (classic) Root_.append_attribute("Type").set_value("BISHOP");
  if (dynamic_cast<const TuGTMMN*>(&Model)) Root_.append_attribute("Type").set_value("MULTINOMIAL");
  SetInt(Root_, "N", Model.N);
  SetInt(Root_, "D", Model.D);
  SetInt(Root_, "nIter", Model.nIter);
  if (full) SetInt(Root_, "Preprocess", full->Preprocess);
  TStringList SL;
  if (classic) {
    CheckClassicStatistics(*classic);
    PrintVec(classic->Mean, 1, Model.D, SL);
    AppendElement("Mean", SL);
    SetInt(Current_, "D", Model.D);
    SL.Clear();
    PrintVec(classic->SD, 1, Model.D, SL);
    AppendElement("SD", SL);
    SetInt(Current_, "D", Model.D);
    SL.Clear();
    PrintMat(classic->PC123, 1, Model.D, 1, 3, SL);
    AppendElement("PC123", SL);
    SetInt(Current_, "D", Model.D);
    SL.Clear();
  }
  PrintMat(Model.W, 1, Model.D, 0, Model.M, SL);
  AppendElement("Manifold", SL);
  SetInt(Current_, "K", Model.K);
  SetInt(Current_, "M", Model.M);
  SetInt(Current_, "D", Model.D);
  SetFixed(Current_, "sigma", Model.sigma);
  if (classic) {
    SetFixed(Current_, "beta", classic->beta);
    SetFixed(Current_, "alpha", classic->alpha);
  }
  SL.Clear();
  PrintMat(Model.MatX, 1, Model.K, 1, 2, SL);
  AppendElement("LatentSamples", SL);
  SL.Clear();
  PrintMat(Model.MatM, 1, Model.M, 1, 2, SL);
  AppendElement("LatentTraits", SL);
  if (!Document_->save_file(FileName.c_str(), "  ", pugi::format_indent, pugi::encoding_utf8))
    throw EFCreateError("Unable to create file \"" + FileName + "\"");
}

void TGTMXML::Load(const std::string& FileName) {
  auto document = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result result = document->load_file(
      FileName.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi);
  if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error)
    throw OpenFileError(FileName);
  if (!result)
    throw EXMLError("XML error in \"" + FileName + "\" at " +
                    LineAndColumn(FileName, result.offset) + ": " + result.description());
  FileName_ = FileName;
  Document_ = std::move(document);
  Root_ = Document_->document_element();
  Current_ = pugi::xml_node();
}

void TGTMXML::ReadCounts(TGTMBase& Model) {
  Model.N = IntAttribute(Root_, "N");
  Model.D = SizeAttribute(Root_, "D", "number of attributes");
  Model.nIter = IntAttribute(Root_, "nIter");
}

template <class TModel> void TGTMXML::ReadChildren(TModel& Model) {
  for (Current_ = Root_.first_child(); Current_; Current_ = Current_.next_sibling()) {
    if (Current_.type() != pugi::node_element) throw EInvalidCast();
    ReadNode(Model);
  }
}

// Rows 1..Count of X from the lines of the current element, columns First..Last from items
// 0..Last - First, converted strictly or leniently. A fault names the row's line of the file,
// and a row or a value that is missing says so.
void TGTMXML::ReadRows(const TMatrix& X, int Count, int First, int Last, bool Strict) const {
  const TStringList lines = TextLines(Current_);
  const int firstLine = LineAndColumnOf(FileName_, Current_.first_child().offset_debug()).first;
  const int values = Last - First + 1;
  for (int r = 1; r <= Count; ++r) {
    try {
      const TStringList items = CommaItems(lines.Get(r - 1));
      for (int j = First; j <= Last; ++j)
        X[r][j] = Strict ? StrToFloat(items.Get(j - First)) : Lenient(items.Get(j - First));
    } catch (const EListError&) {
      const std::string name = Current_.name();
      if (r > lines.Count())
        ThrowInFile(FileName_, firstLine + lines.Count(),
                    "The element " + name + " holds " + std::to_string(lines.Count()) + " of its " +
                        std::to_string(Count) + " rows.");
      ThrowInFile(FileName_, firstLine + r - 1,
                  "Row " + std::to_string(r) + " of the element " + name + " holds " +
                      std::to_string(CommaItems(lines.Get(r - 1)).Count()) + " of its " +
                      std::to_string(values) + " values.");
    } catch (const EConvertError&) {
      ThrowInFile(FileName_, firstLine + r - 1);
    }
  }
}

// The latent samples or the RBF centres, when the current element holds them.
bool TGTMXML::ReadLattice(TGTMBase& Model) {
  const std::string name = Current_.name();
  if (name == "LatentSamples") {
    Model.DimMatX();
    ReadRows(Model.MatX, Model.K, 1, 2, true);
  } else if (name == "LatentTraits") {
    Model.DimMatM();
    ReadRows(Model.MatM, Model.M, 1, 2, true);
  } else {
    return false;
  }
  return true;
}

void TGTMXML::ReadGTMModel(TGTMFull& Model, const std::string& FileName) {
  Load(FileName);
  ReadCounts(Model);
  Model.Preprocess = IntAttribute(Root_, "Preprocess");
  ReadChildren(Model);
}

void TGTMXML::ReadGTMModel(TGTMSparse& Model, const std::string& FileName) {
  Load(FileName);
  ReadCounts(Model);
  ReadChildren(Model);
}

void TGTMXML::ReadNode(TGTMSparse& Model) {
  if (std::strcmp(Current_.name(), "Manifold") == 0) {
    ReadMapSizes(Current_, Model);
    IntAttribute(Current_, "D"); // must be an integer; the root's D stays
    Model.sigma = WidthAttribute(Current_, true);
    Model.DimW(Model.D, Model.M);
    ReadRows(Model.W, Model.D, 0, Model.M, true);
  } else {
    ReadLattice(Model);
  }
}

void TGTMXML::ReadNode(TGTMFull& Model) {
  const std::string name = Current_.name();
  if (name == "Mean") {
    Model.DimMean();
    ReadRowVector(Current_, Model.Mean, Model.D);
  } else if (name == "SD") {
    Model.DimSD();
    ReadRowVector(Current_, Model.SD, Model.D);
  } else if (name == "PC123") {
    Model.DimPC123();
    ReadRows(Model.PC123, Model.D, 1, 3, false);
  } else if (name == "Manifold") {
    ReadMapSizes(Current_, Model);
    Model.sigma = WidthAttribute(Current_, false);
    Model.beta = Lenient(Current_.attribute("beta").value());
    Model.DimW();
    ReadRows(Model.W, Model.D, 0, Model.M, false);
  } else if (!ReadLattice(Model)) {
    std::cout << "XML reader - ignored node: " << name << '\n';
  }
}

void TGTMXML::ReadGTMModel(TRGtmOptions& Options, const std::string& FileName) {
  Load(FileName);
  const std::string type = Root_.attribute("Type").value();
  if (type == "BISHOP" || type == "INCREMENTAL")
    Options.GtmType = BISHOP; // an incremental model is used as a classic one
  else if (type == "MULTINOMIAL")
    Options.GtmType = MULTINOMIAL;
  else
    Options.GtmType = UNK;
  const bool bishop = Options.GtmType == BISHOP;
  const char* preprocess = Root_.attribute("Preprocess").value();
  if (bishop && *preprocess) Options.Preprocess = StrToInt(preprocess);
  const pugi::xml_node manifold = Root_.find_node(
      [](const pugi::xml_node& n) { return std::strcmp(n.name(), "Manifold") == 0; });
  if (!manifold) return;
  Options.SampleCount = IntAttribute(manifold, "K");
  Options.TraitCount = IntAttribute(manifold, "M");
  Options.RbfWidth = StrToFloat(manifold.attribute("sigma").value());
  const char* alpha = manifold.attribute("alpha").value();
  if (bishop && *alpha) Options.Regularization = StrToFloat(alpha);
}

std::string ResultFileName(const std::string& Base, const std::string& Suffix) {
  const size_t slash = Base.rfind('/');
  const size_t dot = Base.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? Base.substr(0, dot) : Base) + Suffix;
}

void AppendLinesToFile(const std::string& FileName, const TStringList& Lines) {
  const bool existed = FileExists(FileName);
  std::ofstream out(FileName, std::ios::binary | std::ios::app);
  if (!out) {
    if (existed) throw OpenFileError(FileName);
    throw EFCreateError("Unable to create file \"" + FileName + "\"");
  }
  WriteLines(out, Lines);
  if (!out.flush()) throw EInOutError("Unable to write file \"" + FileName + "\"");
}

void SaveLinesToFile(const std::string& FileName, const TStringList& Lines) {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Unable to create file \"" + FileName + "\"");
  WriteLines(out, Lines);
  if (!out.flush()) throw EInOutError("Unable to write file \"" + FileName + "\"");
}

void CheckClassicStatistics(const TcGTM& Model) {
  if (Model.Mean.High() < Model.D || Model.SD.High() < Model.D || Model.PC123.High() < Model.D ||
      Model.PC123.ColHigh() < 3)
    throw EGTMError("ERROR: the model holds no column statistics or principal axes for its " +
                    std::to_string(Model.D) + " descriptors; no model file is written.");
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
      for (int d = 1; d <= D; ++d) s += PC123[d][j] * X[r][d];
      P[r][j] = s;
    }
  return P;
}

std::string InPlace(const std::string& FileName) {
  return FileName;
}

void WriteGTMMat(const TGTMBase& Model, const std::string& Base, bool SaveInfo, bool WriteRMatrix,
                 const TResultPlace& Place) {
  TStringList SL;
  if (!Model.R.Empty()) {
    if (WriteRMatrix) {
      PrintMatT(Model.R, "R", 1, Model.K, 1, Model.N, SL);
      AppendLinesToFile(Place(ResultFileName(Base, "R.mat")), SL);
      SL.Clear();
    }
    RSvmLines(Model, SL);
    AppendLinesToFile(Place(ResultFileName(Base, "R.svm")), SL);
    SL.Clear();
  }
  if (!Model.Proj.Empty()) {
    PrintMat(Model.Proj, "Proj", 1, Model.N, 1, 2, SL);
    AppendLinesToFile(Place(ResultFileName(Base, "Prj.mat")), SL);
  }
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  if (classic && SaveInfo) WriteClassicInfo(*classic, Base, Place);
}

} // namespace pardel
