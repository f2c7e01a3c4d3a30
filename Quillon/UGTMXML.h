// The model file (one XML document per trained map); the result files of a run come with it.
#pragma once

#include "UGTMFull.h"
#include "UGTMResults.h"
#include "UGTMSparse.h"
#include "ubytesink.h"
#include "ugtm_options.h"
#include "ustrlist.h"

#include <pugixml.hpp>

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

// Writes a model into a model file and reads one back into a dense model, a sparse model or
// run options.
// One object serves one file.
class TGTMXML {
public:
  TGTMXML() = default;

  // Builds the document of the model and writes it to Sink, replacing what it held.
  // A second write on the same object is refused (the document already has its root), and so
  // is a classic model without its column statistics and principal axes.
  void WriteGTMModel(const TGTMBase& Model, TByteSink& Sink);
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
  // After a dense model read, the elements it passed over, in one line: "XML reader - ignored
  // node: <name> (<file>, line <l>)", or for several "XML reader - ignored nodes: <name>, <name>
  // (<file>, first at line <l>)"; empty when there were none.
  std::string IgnoredWarning() const;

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
  void RequireManifoldBefore() const;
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
  double AlphaAttribute(const pugi::xml_node& Node, bool Strict) const;
  int CountAttribute(const pugi::xml_node& Node, const char* Name, const char* What,
                     bool Maximum) const;
  int PreprocessAttribute(const pugi::xml_node& Node) const;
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

  std::string FileName_;             // of the document read
  std::vector<size_t> LineStarts_;   // byte offset of each line of that file
  TNotNumbers NotNumbers_;           // of the last model read
  std::vector<std::string> Ignored_; // elements the last dense model read passed over
  int FirstIgnoredLine_ = 0;
  std::unique_ptr<pugi::xml_document> Document_;
  pugi::xml_node Root_;
  pugi::xml_node Current_;
};

// Refuses a classic model that cannot be written to a model file: its column statistics and
// principal axes do not cover its D descriptors.
void CheckClassicStatistics(const TcGTM& Model);

} // namespace pardel
