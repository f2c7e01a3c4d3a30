// The model file (one XML document per trained map) and the result files of a run.
#pragma once

#include "UGTMFull.h"
#include "UGTMSparse.h"
#include "ugtm_options.h"
#include "ustrlist.h"

#include <pugixml.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pardel {

class TcGTM;

// A file that is not well-formed XML, or a document that cannot take the step asked for.
struct EXMLError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// "Invalid type cast": a child of the model file's root that is text, not an element (comments
// and processing instructions are skipped); the refusal's cause names the text.
struct EInvalidCast : std::runtime_error {
  EInvalidCast() : std::runtime_error("Invalid type cast") {}
};

// A result file being written: the descriptor that created it, and the result's own name,
// which every error of writing names.
struct TResultSink {
  int Fd = -1;
  std::string Name;
};
// Where a run writes the result file of a name.
using TResultPlace = std::function<TResultSink(const std::string& FileName)>;

// Writes a model into a model file and reads one back into a dense model, a sparse model or
// run options.
// One object serves one file.
class TGTMXML {
public:
  TGTMXML() = default;

  // Builds the document of the model and writes it to Sink, replacing what it held.
  // A second write on the same object is refused (the document already has its root), and so
  // is a classic model without its column statistics and principal axes.
  void WriteGTMModel(const TGTMBase& Model, const TResultSink& Sink);
  // The model readers refuse, each at its line and naming what is wrong: anything but
  // comments, processing instructions and blanks around the root, a root other than GTM, text
  // among the root's elements, an element given twice or missing, a count (K, M, D) that
  // disagrees with the rows or values of an element, and an attribute that is missing, not a
  // number or out of range, naming the attribute and its element.
  // Counts, parameters and matrices of a classic, incremental or plain dense model. A classic
  // (or incremental) model also needs its column statistics and its noise variance.
  void ReadGTMModel(TGTMFull& Model, const std::string& FileName);
  // Counts, width, weights and lattices of a sparse (multinomial) model, every number
  // converted strictly.
  void ReadGTMModel(TGTMSparse& Model, const std::string& FileName);
  // The kind of run, the pre-processing and the map parameters stored in the file.
  void ReadGTMModel(TRGtmOptions& Options, const std::string& FileName);
  // Reads the current element into the model (one step of the dense reader).
  void ReadNode(TGTMFull& Model);
  // One step of the sparse reader: elements other than Manifold, LatentSamples and
  // LatentTraits are skipped silently.
  void ReadNode(TGTMSparse& Model);
  // After a model read, the values of Mean, SD, PC123 and the weights that are not numbers and
  // were read as 0: "WARNING: <n> values of <file> are not numbers and were read as 0 (first at
  // line <l>, in the element <name>)"; empty when there were none.
  std::string NotNumbersWarning() const;

private:
  // A line of an element's text, without its comments, and its line in the file.
  struct TTextRow {
    std::string Text;
    int Line = 0;
  };
  // The values read as 0 because they are not numbers, and where the first one is.
  struct TNotNumbers {
    int Count = 0;
    int Line = 0;
    std::string Element;
  };

  void Load(const std::string& FileName);
  void RefuseOutsideRoot() const;
  void RefuseRepeatedElements() const;
  void RequireElements(std::initializer_list<const char*> Names) const;
  void ReadCounts(TGTMBase& Model);
  template <class TModel> void ReadChildren(TModel& Model);
  bool ReadLattice(TGTMBase& Model);
  void CheckElementD(int D) const;
  std::vector<TTextRow> TextRows(const pugi::xml_node& Node) const;
  void RequireCount(int Line, const std::string& Which, int Held, int Expected,
                    const char* Unit) const;
  void ReadRowVector(TVector& V, int D);
  void ReadRows(const TMatrix& X, int Count, int First, int Last, bool Strict);
  double NumberAt(std::string_view Item, int Line, bool Strict);

  // The attributes of the model file, each refused naming itself and its element.
  int IntAttribute(const pugi::xml_node& Node, const char* Name) const;
  int SizeAttribute(const pugi::xml_node& Node, const char* Name, const char* What) const;
  double FloatAttribute(const pugi::xml_node& Node, const char* Name) const;
  double RealAttribute(const pugi::xml_node& Node, const char* Name, bool Strict) const;
  double WidthAttribute(const pugi::xml_node& Node, bool Strict) const;
  double NoiseAttribute(const pugi::xml_node& Node, bool Required, bool Strict) const;
  void CheckAlphaAttribute(const pugi::xml_node& Node, bool Strict) const;
  void ReadMapSizes(const pugi::xml_node& Node, TGTMBase& Model) const;
  template <class TError>
  [[noreturn]] void RefuseAttribute(const pugi::xml_node& Node, const char* Name,
                                    const TError& Error, const char* Fault) const;

  // Every refusal of the model file is raised here, at Line of the file or at Node's line.
  template <class TError>
  [[noreturn]] void Refuse(int Line, const TError& Error, const std::string& Cause = {}) const;
  template <class TError>
  [[noreturn]] void Refuse(const pugi::xml_node& Node, const TError& Error,
                           const std::string& Cause = {}) const;
  [[noreturn]] void RefuseXML(const char* Description, ptrdiff_t Offset) const;
  int LineOf(ptrdiff_t Offset) const;
  int LineOf(const pugi::xml_node& Node) const;
  void AppendElement(const char* Name, const TStringList& Text);

  std::string FileName_;           // of the document read
  std::vector<size_t> LineStarts_; // byte offset of each line of that file
  TNotNumbers NotNumbers_;         // of the last model read
  std::unique_ptr<pugi::xml_document> Document_;
  pugi::xml_node Root_;
  pugi::xml_node Current_;
};

// Base with the extension of its file-name part replaced by Suffix (/data/run.old and
// /data/run both give /data/runR.svm for "R.svm").
std::string ResultFileName(const std::string& Base, const std::string& Suffix);

// Appends the lines (each with a line feed) to the sink's file. A write that fails is raised
// as "Unable to write file "<name>" (<reason>)".
void AppendLines(const TResultSink& Sink, const TStringList& Lines);
// Writes the lines to the sink's file, replacing whatever it held.
void ReplaceLines(const TResultSink& Sink, const TStringList& Lines);
// The block Name of rows 1..Rows, columns First..Last of X (transposed when Transposed: each
// column a line) for the result file FileName. A value that is not a number is refused first:
// "ERROR: the <Step> gives values that are not numbers (<FileName>)".
TStringList ResultBlock(const TMatrix& X, const char* Name, int Rows, int First, int Last,
                        bool Transposed, const std::string& FileName, const char* Step);

// Refuses a classic model that cannot be written to a model file: its column statistics and
// principal axes do not cover its D descriptors.
void CheckClassicStatistics(const TcGTM& Model);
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
