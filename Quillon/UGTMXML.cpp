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
#include <limits>
#include <set>
#include <string_view>

namespace pardel {

namespace {

// Lenient numbers of the model file: a malformed value reads as 0.
double Lenient(std::string_view S) {
  double v = 0;
  return TryStrToFloat(S, v) ? v : 0.0;
}

// The whole file as bytes; a folder is refused as a file that cannot be opened.
std::string FileBytes(const std::string& FileName) {
  if (!FileExists(FileName)) throw OpenFileError(FileName);
  return ReadFileBytes(FileName);
}

// The byte offset of each line of Text; LF, CR and CR LF end a line.
std::vector<size_t> LineStartsOf(const std::string& Text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n')))
      starts.push_back(i + 1);
  return starts;
}

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

bool Blank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(), IsBlank);
}

// The writer's texts of the values that are not finite ("Nan", "+Inf", "-Inf"), which read
// as those values so that they can be refused.
bool NonFiniteText(const char* Text, double& Value) {
  if (std::strcmp(Text, "Nan") == 0)
    Value = std::numeric_limits<double>::quiet_NaN();
  else if (std::strcmp(Text, "+Inf") == 0)
    Value = std::numeric_limits<double>::infinity();
  else if (std::strcmp(Text, "-Inf") == 0)
    Value = -std::numeric_limits<double>::infinity();
  else
    return false;
  return true;
}

// What is wrong with an attribute whose value was refused: its text is no number, or the number
// is out of range.
const char* RangeFault(const char* Text) {
  double value = 0;
  return NonFiniteText(Text, value) || TryStrToFloat(Text, value) ? "out of range" : "not a number";
}

bool IsText(const pugi::xml_node& Node) {
  return Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata;
}

// A node that may not stand where it is, in the words of its refusal: a text by its first line.
std::string Described(const pugi::xml_node& Node) {
  if (Node.type() == pugi::node_element) return "the element " + std::string(Node.name());
  if (!IsText(Node)) return "a document type declaration";
  const std::string_view text = Node.value();
  const size_t from =
      std::find_if(text.begin(), text.end(), [](char c) { return !IsBlank(c); }) - text.begin();
  const size_t to = std::min(text.find('\n', from), text.size());
  std::string_view line = text.substr(from, to - from);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return "the text \"" + std::string(line) + "\"";
}

TStringList CommaItems(std::string_view Line) {
  TStringList items;
  items.SetDelimitedText(Line, ',');
  return items;
}

void SetInt(pugi::xml_node& Node, const char* Name, int Value) {
  Node.append_attribute(Name).set_value(std::to_string(Value).c_str());
}

void SetFixed(pugi::xml_node& Node, const char* Name, double Value) {
  Node.append_attribute(Name).set_value(FloatToFixed5(Value).c_str());
}

// As SetFixed, for a width or a noise variance, which may not be 0: a value too small for the
// five decimals, which would read back as 0 and leave the map unusable, keeps its significant
// digits instead.
void SetNonZero(pugi::xml_node& Node, const char* Name, double Value) {
  std::string text = FloatToFixed5(Value);
  if (Value != 0 && std::isfinite(Value) && StrToFloat(text) == 0) text = FloatToGeneral(Value, 8);
  Node.append_attribute(Name).set_value(text.c_str());
}

// The bytes that the document's writer gives, kept to be written through a result's sink.
struct TBytesWriter : pugi::xml_writer {
  std::string Bytes;
  void write(const void* Data, size_t Size) override {
    Bytes.append(static_cast<const char*>(Data), Size);
  }
};

} // namespace

void TGTMXML::AppendElement(const char* Name, const TStringList& Lines) {
  pugi::xml_node e = Root_.append_child(Name);
  e.append_child(pugi::node_pcdata).set_value(Lines.Text().c_str());
  Current_ = e;
}

void TGTMXML::WriteGTMModel(const TGTMBase& Model, TByteSink& Sink) {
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
  SetNonZero(Current_, "sigma", Model.sigma);
  if (classic) {
    SetNonZero(Current_, "beta", classic->beta);
    SetFixed(Current_, "alpha", classic->alpha);
  }
  SL.Clear();
  PrintMat(Model.MatX, 1, Model.K, 1, 2, SL);
  AppendElement("LatentSamples", SL);
  SL.Clear();
  PrintMat(Model.MatM, 1, Model.M, 1, 2, SL);
  AppendElement("LatentTraits", SL);
  TBytesWriter writer;
  Document_->save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  Sink.Replace(writer.Bytes);
}

void TGTMXML::Load(const std::string& FileName) {
  NotNumbers_ = TNotNumbers();
  Ignored_.clear();
  const std::string text = FileBytes(FileName);
  FileName_ = FileName;
  LineStarts_ = LineStartsOf(text);
  auto document = std::make_unique<pugi::xml_document>();
  // Read as a fragment, so that text around the root is kept, to be refused.
  const pugi::xml_parse_result result =
      document->load_buffer(text.data(), text.size(),
                            pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                pugi::parse_doctype | pugi::parse_fragment);
  if (!result) RefuseXML(result.description(), result.offset);
  if (!document->document_element()) RefuseXML("No document element found", text.size());
  Document_ = std::move(document);
  Root_ = Document_->document_element();
  Current_ = pugi::xml_node();
  if (std::strcmp(Root_.name(), "GTM") != 0)
    Refuse(Root_, EXMLError("The root element of the model file is " + std::string(Root_.name()) +
                            ", not GTM."));
  RefuseOutsideRoot();
  RefuseRepeatedElements();
}

int TGTMXML::LineOf(ptrdiff_t Offset) const {
  const size_t at = static_cast<size_t>(std::max<ptrdiff_t>(Offset, 0));
  return static_cast<int>(std::upper_bound(LineStarts_.begin(), LineStarts_.end(), at) -
                          LineStarts_.begin());
}

// A text is at the line of its first character that is not blank.
int TGTMXML::LineOf(const pugi::xml_node& Node) const {
  const int line = LineOf(Node.offset_debug());
  if (!IsText(Node)) return line;
  const std::string_view text = Node.value();
  const auto first = std::find_if(text.begin(), text.end(), [](char c) { return !IsBlank(c); });
  return line + static_cast<int>(std::count(text.begin(), first, '\n'));
}

template <class TError>
void TGTMXML::Refuse(int Line, const TError& Error, const std::string& Cause) const {
  pardel::RefuseAt(FileName_, Line, Error, Cause);
}

template <class TError>
void TGTMXML::Refuse(const pugi::xml_node& Node, const TError& Error,
                     const std::string& Cause) const {
  Refuse(LineOf(Node), Error, Cause);
}

void TGTMXML::RefuseXML(const char* Description, ptrdiff_t Offset) const {
  const int line = LineOf(Offset);
  const size_t column = static_cast<size_t>(Offset) - LineStarts_[line - 1] + 1;
  Refuse(line, EXMLError("XML error in \"" + FileName_ + "\": " + Description + " (column " +
                         std::to_string(column) + ")"));
}

template <class TError>
void TGTMXML::RefuseAttribute(const pugi::xml_node& Node, const char* Name, const TError& Error,
                              const char* Fault) const {
  const pugi::xml_attribute attribute = Node.attribute(Name);
  const std::string which =
      "The attribute " + std::string(Name) + " of the element " + Node.name() + " is ";
  Refuse(Node, Error,
         attribute ? which + Fault + ": \"" + attribute.value() + "\"." : which + "missing.");
}

// A second root, or text around the root, would be passed over: only comments and processing
// instructions may stand there, and a document type declaration before the root.
void TGTMXML::RefuseOutsideRoot() const {
  bool after = false;
  for (const pugi::xml_node& node : Document_->children()) {
    const pugi::xml_node_type type = node.type();
    if (node == Root_) after = true;
    if (node == Root_ || type == pugi::node_comment || type == pugi::node_pi ||
        (type == pugi::node_doctype && !after))
      continue;
    Refuse(node, EXMLError("The model file holds " + Described(node) +
                           (after ? " after" : " before") + " its root element."));
  }
}

// Each element is read into the model once: a second one would silently replace the first.
void TGTMXML::RefuseRepeatedElements() const {
  std::set<std::string, std::less<>> seen;
  for (const pugi::xml_node& e : Root_.children())
    if (e.type() == pugi::node_element && !seen.insert(e.name()).second)
      Refuse(e, EXMLError("The model file holds a second " + std::string(e.name()) + " element."));
}

// The elements that a run or the map viewer builds the map from: without the latent samples,
// for one, K would be checked against nothing.
void TGTMXML::RequireElements(std::initializer_list<const char*> Names) const {
  for (const char* name : Names)
    if (!Root_.child(name))
      Refuse(Root_, EXMLError("The model file holds no " + std::string(name) + " element."));
}

int TGTMXML::IntAttribute(const pugi::xml_node& Node, const char* Name) const {
  try {
    return StrToInt(Node.attribute(Name).value());
  } catch (const EConvertError& e) {
    RefuseAttribute(Node, Name, e, "not an integer");
  }
}

// A size of the file that the model's arrays and lattices are built from: one they could not
// hold, or that leaves them without a row, is refused before anything is sized from it.
int TGTMXML::SizeAttribute(const pugi::xml_node& Node, const char* Name, const char* What) const {
  const int size = IntAttribute(Node, Name);
  if (size < 1)
    RefuseAttribute(Node, Name, BelowMinimumAllowed(std::string(What) + " " + Name, size),
                    "out of range");
  if (size > MaxBound) RefuseAttribute(Node, Name, OverMaximumAllowed(What, size), "out of range");
  return size;
}

double TGTMXML::FloatAttribute(const pugi::xml_node& Node, const char* Name) const {
  try {
    return StrToFloat(Node.attribute(Name).value());
  } catch (const EConvertError& e) {
    RefuseAttribute(Node, Name, e, "not a number");
  }
}

// A real of the model file, converted strictly or leniently; the writer's texts of the values
// that are not finite read as those values, so that they can be refused.
double TGTMXML::RealAttribute(const pugi::xml_node& Node, const char* Name, bool Strict) const {
  const char* text = Node.attribute(Name).value();
  double value = 0;
  if (NonFiniteText(text, value)) return value;
  return Strict ? FloatAttribute(Node, Name) : Lenient(text);
}

// The RBF width of the Manifold element: the basis divides by its square, so 0 and a width
// that is not finite are refused.
double TGTMXML::WidthAttribute(const pugi::xml_node& Node, bool Strict) const {
  const double sigma = RealAttribute(Node, "sigma", Strict);
  const char* text = Node.attribute("sigma").value();
  if (sigma == 0 || !std::isfinite(sigma))
    RefuseAttribute(Node, "sigma",
                    EGTMError(std::string("ERROR: RBF width sigma (") + text +
                              ") is not allowed (it must be finite and not 0)"),
                    RangeFault(text));
  return sigma;
}

// The inverse noise variance of the Manifold element, 0 when it has none and none is Required
// (a plain dense or a multinomial model). The responsibilities scale the distances by it: 0
// would put every row on the map's centre, a negative value on its farthest node.
double TGTMXML::NoiseAttribute(const pugi::xml_node& Node, bool Required, bool Strict) const {
  const pugi::xml_attribute beta = Node.attribute("beta");
  if (!beta && !Required) return 0;
  const double value = RealAttribute(Node, "beta", Strict);
  if (!(value > 0) || !std::isfinite(value))
    RefuseAttribute(Node, "beta",
                    EGTMError(std::string("ERROR: inverse noise variance beta (") + beta.value() +
                              ") is not allowed (it must be finite and above 0)"),
                    RangeFault(beta.value()));
  return value;
}

// The regularisation coefficient of the Manifold element, which a run trains with: a number, 0
// or more, or -1 for the default, as the run options take it. Read leniently, a text that is no
// number is refused all the same (the model readers do not keep it, but it is a damaged model).
double TGTMXML::AlphaAttribute(const pugi::xml_node& Node, bool Strict) const {
  const char* text = Node.attribute("alpha").value();
  double value = std::numeric_limits<double>::quiet_NaN();
  if (Strict)
    value = RealAttribute(Node, "alpha", true);
  else if (!NonFiniteText(text, value))
    TryStrToFloat(text, value);
  if (!(value >= 0 || value == -1) || !std::isfinite(value))
    RefuseAttribute(Node, "alpha",
                    EGTMError(std::string("ERROR: regularization coefficient alpha (") + text +
                              ") is not allowed (it must be finite and 0 or more, or -1 for the "
                              "default)"),
                    RangeFault(text));
  return value;
}

// A count of the root that a run cannot take below 0 (nor, with Maximum, above it).
int TGTMXML::CountAttribute(const pugi::xml_node& Node, const char* Name, const char* What,
                            bool Maximum) const {
  const int count = IntAttribute(Node, Name);
  if (count < 0)
    RefuseAttribute(Node, Name, BelowMinimumAllowed(std::string(What) + " " + Name, count, 0),
                    "out of range");
  if (Maximum && count > MaxBound)
    RefuseAttribute(Node, Name, OverMaximumAllowed(What, count), "out of range");
  return count;
}

// The pre-processing code of a dense model: one of the codes 0 to 4 that a run applies.
int TGTMXML::PreprocessAttribute(const pugi::xml_node& Node) const {
  const int code = IntAttribute(Node, "Preprocess");
  if (code < 0 || code > 4)
    RefuseAttribute(
        Node, "Preprocess",
        EGTMError("ERROR: unsupported value for the preprocess option: " + std::to_string(code)),
        "out of range");
  return code;
}

// K and M of the Manifold element.
void TGTMXML::ReadMapSizes(const pugi::xml_node& Node, TGTMBase& Model) const {
  Model.K = SizeAttribute(Node, "K", "number of samples");
  Model.M = SizeAttribute(Node, "M", "number of traits");
}

void TGTMXML::ReadCounts(TGTMBase& Model) {
  Model.N = CountAttribute(Root_, "N", "dataset size", true);
  Model.D = SizeAttribute(Root_, "D", "number of attributes");
  Model.nIter = CountAttribute(Root_, "nIter", "number of iterations", false);
}

template <class TModel> void TGTMXML::ReadChildren(TModel& Model) {
  for (Current_ = Root_.first_child(); Current_; Current_ = Current_.next_sibling()) {
    const pugi::xml_node_type type = Current_.type();
    if (type == pugi::node_comment || type == pugi::node_pi) continue; // notes of a user
    if (type != pugi::node_element)
      Refuse(Current_, EInvalidCast(),
             "The element GTM holds " + Described(Current_) + " among its elements.");
    ReadingFile(FileName_, LineOf(Current_), [&] { ReadNode(Model); });
  }
}

// The D of the current element, when it has one, must be the model's: it counts the rows (or
// values) that the element holds.
void TGTMXML::CheckElementD(int D) const {
  const pugi::xml_attribute d = Current_.attribute("D");
  int32_t value = 0;
  if (!d || (TryStrToInt(d.value(), value) && value == D)) return;
  Refuse(Current_, EXMLError("The element " + std::string(Current_.name()) + " says D=\"" +
                             d.value() + "\" but the root says D=\"" + std::to_string(D) + "\"."));
}

// The lines of Node's text, comments and processing instructions taken out: a line that held
// nothing else is no row, and blank lines after the start tag and before the end tag are its
// layout. An element without rows is refused.
std::vector<TGTMXML::TTextRow> TGTMXML::TextRows(const pugi::xml_node& Node) const {
  std::vector<TTextRow> rows;
  TTextRow row;
  bool started = false, annotated = false;
  const auto finish = [&] {
    if (!(annotated && Blank(row.Text))) rows.push_back(std::move(row));
    row = TTextRow();
    started = annotated = false;
  };
  for (const pugi::xml_node& part : Node.children()) {
    const pugi::xml_node_type type = part.type();
    if (type == pugi::node_comment || type == pugi::node_pi) {
      annotated = true;
    } else if (IsText(part)) {
      int line = LineOf(part.offset_debug());
      for (const char* c = part.value(); *c; ++c) {
        if (!started) row.Line = line;
        started = true;
        if (*c != '\n') {
          row.Text += *c;
          continue;
        }
        finish();
        ++line;
      }
    } else {
      Refuse(part, EXMLError("The element " + std::string(Node.name()) + " holds the element " +
                             part.name() + " among its rows."));
    }
  }
  if (started || annotated) finish();
  while (!rows.empty() && Blank(rows.back().Text)) rows.pop_back();
  rows.erase(rows.begin(), std::find_if(rows.begin(), rows.end(),
                                        [](const TTextRow& r) { return !Blank(r.Text); }));
  if (rows.empty())
    Refuse(Node,
           EXMLError("ERROR: the XML element " + std::string(Node.name()) + " holds no values."));
  return rows;
}

// Refuses, at Line, Which holding Held of its Expected Units: too few as a missing list
// item, too many as a fault of the file's layout, both naming the two counts.
void TGTMXML::RequireCount(int Line, const std::string& Which, int Held, int Expected,
                           const char* Unit) const {
  const std::string holds = Which + " holds " + std::to_string(Held);
  if (Held < Expected)
    Refuse(Line, ListIndexError(Held),
           holds + " of its " + std::to_string(Expected) + " " + Unit + ".");
  if (Held > Expected)
    Refuse(Line,
           EXMLError(holds + " " + Unit + ", more than its " + std::to_string(Expected) + "."));
}

// An item of the current element's rows, at Line: a malformed number is refused when Strict,
// otherwise read as 0 and counted for the warning.
double TGTMXML::NumberAt(std::string_view Item, int Line, bool Strict) {
  double value = 0;
  if (TryStrToFloat(Item, value)) return value;
  if (Strict) try {
      StrToFloat(Item);
    } catch (const EConvertError& e) {
      Refuse(Line, e,
             "The element " + std::string(Current_.name()) + " holds a value that is not a " +
                 "number: \"" + std::string(Item) + "\".");
    }
  if (NotNumbers_.Count++ == 0) {
    NotNumbers_.Line = Line;
    NotNumbers_.Element = Current_.name();
  }
  return 0;
}

// Entries 1..D of V from the comma items of the current element's text (line ends and blanks
// around items are skipped), converted leniently; D items and no other number are refused.
void TGTMXML::ReadRowVector(TVector& V, int D) {
  const std::vector<TTextRow> rows = TextRows(Current_);
  std::string text;
  for (const TTextRow& row : rows) text += row.Text + '\n';
  std::vector<TTextRow> items; // each with the line it is on
  TWordCursor cursor(text, ',');
  size_t counted = 0, row = 0;
  for (std::string_view item;;) {
    const size_t at = std::min(cursor.Position(), text.size() - 1); // before the last line end
    if (!cursor.Next(item)) break;
    row += static_cast<size_t>(std::count(text.begin() + counted, text.begin() + at, '\n'));
    counted = at;
    items.push_back({std::string(item), rows[row].Line});
  }
  RequireCount(rows.front().Line, "The element " + std::string(Current_.name()),
               static_cast<int>(items.size()), D, "values");
  for (int i = 0; i < D; ++i) V[i + 1] = NumberAt(items[i].Text, items[i].Line, false);
}

// Rows 1..Count of X from the rows of the current element, columns First..Last from items
// 0..Last - First, converted strictly or leniently. The element must hold exactly Count rows
// of exactly that many values. Faults are refused in reading order, each naming its line: a
// value that is no number, then a value or a row missing or too many, with both counts.
void TGTMXML::ReadRows(const TMatrix& X, int Count, int First, int Last, bool Strict) {
  const std::vector<TTextRow> rows = TextRows(Current_);
  const std::string name = Current_.name();
  const int present = static_cast<int>(rows.size()), values = Last - First + 1;
  for (int r = 1; r <= std::min(present, Count); ++r) {
    const TTextRow& row = rows[r - 1];
    const TStringList items = CommaItems(row.Text);
    for (int i = 0; i < std::min(items.Count(), values); ++i)
      X[r][First + i] = NumberAt(items.Get(i), row.Line, Strict);
    RequireCount(row.Line, "Row " + std::to_string(r) + " of the element " + name, items.Count(),
                 values, "values");
  }
  // A missing row is named at the line after the last; a row too many at its own line.
  if (present != Count)
    RequireCount(present < Count ? rows.back().Line + 1 : rows[Count].Line, "The element " + name,
                 present, Count, "rows");
}

// The latent samples or the RBF centres, when the current element holds them.
bool TGTMXML::ReadLattice(TGTMBase& Model) {
  const std::string name = Current_.name();
  if (name != "LatentSamples" && name != "LatentTraits") return false;
  RequireManifoldBefore();
  if (name == "LatentSamples") {
    Model.DimMatX();
    ReadRows(Model.MatX, Model.K, 1, 2, true);
  } else {
    Model.DimMatM();
    ReadRows(Model.MatM, Model.M, 1, 2, true);
  }
  return true;
}

// The lattices have as many rows as the Manifold element's K and M say: it comes before them,
// as the writer writes it.
void TGTMXML::RequireManifoldBefore() const {
  RequireElements({"Manifold"});
  for (pugi::xml_node e = Current_.previous_sibling(); e; e = e.previous_sibling())
    if (std::strcmp(e.name(), "Manifold") == 0) return;
  Refuse(Current_, EXMLError("The element " + std::string(Current_.name()) +
                             " stands before the element Manifold, which gives its number of "
                             "rows."));
}

void TGTMXML::ReadGTMModel(TGTMFull& Model, const std::string& FileName) {
  Load(FileName);
  ReadCounts(Model);
  Model.Preprocess = PreprocessAttribute(Root_);
  ReadChildren(Model);
  if (dynamic_cast<const TcGTM*>(&Model)) RequireElements({"Mean", "SD"});
  RequireElements({"Manifold", "LatentSamples", "LatentTraits"});
}

void TGTMXML::ReadGTMModel(TGTMSparse& Model, const std::string& FileName) {
  Load(FileName);
  ReadCounts(Model);
  ReadChildren(Model);
  RequireElements({"Manifold", "LatentSamples", "LatentTraits"});
}

void TGTMXML::ReadNode(TGTMSparse& Model) {
  if (std::strcmp(Current_.name(), "Manifold") == 0) {
    ReadMapSizes(Current_, Model);
    IntAttribute(Current_, "D"); // must be an integer, and the root's D
    CheckElementD(Model.D);
    Model.sigma = WidthAttribute(Current_, true);
    NoiseAttribute(Current_, false, true); // a sparse model has no noise variance to keep
    if (Current_.attribute("alpha")) AlphaAttribute(Current_, true);
    Model.DimW(Model.D, Model.M);
    ReadRows(Model.W, Model.D, 0, Model.M, true);
  } else {
    ReadLattice(Model);
  }
}

void TGTMXML::ReadNode(TGTMFull& Model) {
  const std::string name = Current_.name();
  if (name == "Mean") {
    CheckElementD(Model.D);
    Model.DimMean();
    ReadRowVector(Model.Mean, Model.D);
  } else if (name == "SD") {
    CheckElementD(Model.D);
    Model.DimSD();
    ReadRowVector(Model.SD, Model.D);
  } else if (name == "PC123") {
    CheckElementD(Model.D);
    Model.DimPC123();
    ReadRows(Model.PC123, Model.D, 1, 3, false);
  } else if (name == "Manifold") {
    ReadMapSizes(Current_, Model);
    CheckElementD(Model.D);
    Model.sigma = WidthAttribute(Current_, false);
    // A classic map scales every distance by it.
    Model.beta = NoiseAttribute(Current_, dynamic_cast<const TcGTM*>(&Model) != nullptr, false);
    if (Current_.attribute("alpha")) AlphaAttribute(Current_, false);
    Model.DimW();
    ReadRows(Model.W, Model.D, 0, Model.M, false);
  } else if (!ReadLattice(Model)) {
    if (Ignored_.empty()) FirstIgnoredLine_ = LineOf(Current_);
    Ignored_.push_back(name);
  }
}

std::string TGTMXML::NotNumbersWarning() const {
  if (NotNumbers_.Count == 0) return {};
  return NotNumbersLine(FileName_, NotNumbers_.Count, NotNumbers_.Line,
                        "in the element " + NotNumbers_.Element);
}

std::string TGTMXML::IgnoredWarning() const {
  if (Ignored_.empty()) return {};
  const bool one = Ignored_.size() == 1;
  std::string names;
  for (const std::string& name : Ignored_) names += (names.empty() ? "" : ", ") + name;
  return std::string("XML reader - ignored ") + (one ? "node: " : "nodes: ") + names + " (" +
         FileName_ + (one ? ", line " : ", first at line ") + std::to_string(FirstIgnoredLine_) +
         ")";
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
  if (bishop && *Root_.attribute("Preprocess").value())
    Options.Preprocess = PreprocessAttribute(Root_);
  // The model readers read only the root's own Manifold, so the options come from it too.
  const pugi::xml_node manifold = Root_.child("Manifold");
  if (!manifold) return;
  Options.SampleCount = IntAttribute(manifold, "K");
  Options.TraitCount = IntAttribute(manifold, "M");
  Options.RbfWidth = FloatAttribute(manifold, "sigma");
  if (bishop && *manifold.attribute("alpha").value())
    Options.Regularization = AlphaAttribute(manifold, true);
}

void CheckClassicStatistics(const TcGTM& Model) {
  if (Model.Mean.High() < Model.D || Model.SD.High() < Model.D || Model.PC123.High() < Model.D ||
      Model.PC123.ColHigh() < 3)
    throw EGTMError("ERROR: the model holds no column statistics or principal axes for its " +
                    std::to_string(Model.D) + " descriptors; no model file is written.");
}

} // namespace pardel
