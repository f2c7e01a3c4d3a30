#include "USelvaneFiles.h"

#include "UGTMBase.h"
#include "UnitMoleculeBase.h"
#include "ulinalg.h"

#include <algorithm>
#include <cctype>

namespace pardel {

const char* const ENonExistingNodes =
    "ERROR: the responsibility file provided refers to non-existing nodes";

namespace {

// The writer starts every line with its row's label; a line without one would stand for a row
// of no nodes, and a first pair taken as the label would be lost.
void RequireLabel(const std::vector<std::string_view>& Fields) {
  if (Fields.empty())
    throw EResponsibilityLine(
        "The line is empty: a responsibility line starts with the label of its data row.");
  if (Fields[0].empty() || Fields[0].find(':') != std::string_view::npos)
    throw EResponsibilityLine("The line starts with \"" + std::string(Fields[0]) +
                              "\" where the label of its data row belongs (its log-likelihood "
                              "or \"?\").");
}

struct RPair {
  int32_t Node;
  double Value;
};

// The pair Field, "node:value". A run-time error of it leaves its meaning in words in Cause.
RPair PairOf(std::string_view Field, int K, std::string& Cause) {
  const auto pair = [Field] { return "the pair \"" + std::string(Field) + "\""; };
  const size_t colon = Field.find(':');
  if (colon == std::string_view::npos) {
    Cause = "The line holds " + pair() + ", which has no \":\" between its node and its value.";
    throw ListIndexError(1);
  }
  const std::string_view nodeText = Field.substr(0, colon);
  int32_t node = 0;
  if (!TryStrToInt(nodeText, node)) {
    Cause = "The line holds " + pair() + ", which does not start with a node number.";
    StrToInt(nodeText);
  }
  // Only the first ":" splits; the value is the text up to a second one.
  const size_t next = Field.find(':', colon + 1);
  const std::string_view valueText = Field.substr(colon + 1, next - colon - 1);
  double value = 0;
  if (!TryStrToFloat(valueText, value)) {
    Cause = "The line holds " + pair() + ", whose value is not a number.";
    StrToFloat(valueText);
  }
  if (node < 1 || node > K) {
    Cause = "This map has the nodes 1 to " + std::to_string(K) + "; " + pair() + " names node " +
            std::to_string(node) + ".";
    throw ENodeError(ENonExistingNodes);
  }
  return {node, value};
}

// The last node of a line as the writer ends it ("K:value"), 0 when it has none.
int32_t LastNode(const std::string& Line) {
  const std::vector<std::string_view> fields = SplitFields(Line);
  int32_t node = 0;
  if (fields.size() < 2 || !TryStrToInt(fields.back().substr(0, fields.back().find(':')), node))
    return 0;
  return node;
}

// Refuses a line whose last node, Last (0: none), is not K, the map's last node, which the
// writer ends every line with.
[[noreturn]] void RefuseShortOfK(const TStringList& Lines, int32_t Last, int K) {
  const std::string k = std::to_string(K);
  if (Last == 0)
    throw EResponsibilityLine("The line names no node: a responsibility line ends with node " + k +
                              ", the last node of the map.");
  const bool anyEndsWithK = std::any_of(Lines.Lines.begin(), Lines.Lines.end(),
                                        [K](const std::string& l) { return LastNode(l) == K; });
  if (!anyEndsWithK)
    throw EResponsibilityLine("No line of the file ends with node " + k +
                              ", the last node of this map: the file belongs to a smaller map "
                              "(this line ends with node " +
                              std::to_string(Last) + ").");
  throw EResponsibilityLine("The line ends with node " + std::to_string(Last) +
                            ": a responsibility line ends with node " + k +
                            ", the last node of the map.");
}

// The pairs of line I as the writer writes them: after the label, nodes in ascending order,
// none twice, the last one K.
std::vector<RPair> LinePairs(const TStringList& Lines, int I, int K, std::string& Cause) {
  const std::vector<std::string_view> fields = SplitFields(Lines[I]);
  RequireLabel(fields);
  std::vector<RPair> pairs;
  for (size_t f = 1; f < fields.size(); ++f) {
    const RPair pair = PairOf(fields[f], K, Cause);
    if (!pairs.empty() && pair.Node <= pairs.back().Node) {
      const std::string node = "Node " + std::to_string(pair.Node);
      throw EResponsibilityLine(pair.Node == pairs.back().Node
                                    ? node + " is named twice on the line."
                                    : node + " follows node " + std::to_string(pairs.back().Node) +
                                          ": the nodes of a line ascend.");
    }
    pairs.push_back(pair);
  }
  if (pairs.empty() || pairs.back().Node != K)
    RefuseShortOfK(Lines, pairs.empty() ? 0 : pairs.back().Node, K);
  return pairs;
}

} // namespace

void ReadResponsibilities(const TStringList& Lines, int K, TMatrix& RespMatrix, TVector& NodeSums,
                          const std::string& FileName) {
  // Sizing keeps the cells that fit, and a line names only some nodes: emptied first, the
  // arrays hold nothing of an earlier file.
  DimVector(NodeSums, -1);
  DimMatrix(RespMatrix, -1, -1);
  // A row per line: a matrix of more rows would be empty, and every record would show no node.
  if (Lines.Count() > MaxBound) throw OverMaximumAllowed("number of lines", Lines.Count());
  DimVector(NodeSums, K);
  DimMatrix(RespMatrix, Lines.Count(), K);
  // Beyond the array bounds (more than 32767 nodes) the matrix and the sums stay empty and
  // take no value.
  const bool store = !RespMatrix.Empty();
  std::string cause; // what a run-time error of the line being read means
  ReadEachLine(
      FileName, 0, Lines.Count(),
      [&](int i) {
        for (const RPair& pair : LinePairs(Lines, i, K, cause)) {
          if (!store) continue;
          RespMatrix[i + 1][pair.Node] = pair.Value;
          NodeSums[pair.Node] += pair.Value;
        }
      },
      [&](const std::exception& e, int) {
        return dynamic_cast<const EResponsibilityLine*>(&e) ? std::string() : cause;
      });
}

TStringList LoadResponsibilityLines(const std::string& FileName) {
  // Read once: the lines and whether the last of them has its line end come from the same bytes.
  const std::string bytes = ReadFileBytes(FileName);
  TStringList lines;
  lines.SetText(bytes);
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
    RefuseAt(FileName, lines.Count(),
             ECutShort("The file \"" + FileName +
                       "\" looks cut short: its last line has no line end, which the writer "
                       "puts after every line."));
  return lines;
}

void ScaleNodeSums(TVector& NodeSums) {
  double lo = 0, hi = 0;
  for (int k = 1; k <= NodeSums.High(); ++k) {
    lo = std::min(lo, NodeSums[k]);
    hi = std::max(hi, NodeSums[k]);
  }
  if (hi - lo == 0) return; // all sums 0: no range, every sum stays 0
  for (int k = 1; k <= NodeSums.High(); ++k) NodeSums[k] = (NodeSums[k] - lo) / (hi - lo);
}

void ReadProjections(const TStringList& Lines, double Radius, std::vector<RBubble>& Points,
                     const std::string& FileName) {
  std::string cause; // what a run-time error of the row being read means
  // A projection in blocks appends one named block per block: their rows follow each other.
  EachBlockRow(
      Lines, FileName,
      [&](int i) {
        const std::vector<std::string_view> fields = SplitFields(Lines[i]);
        const auto holds = [&] {
          return "A projection row holds two values (x and y); this one has " +
                 std::to_string(fields.size()) + ".";
        };
        if (fields.size() < 2) {
          cause = holds();
          throw ListIndexError(static_cast<int>(fields.size()));
        }
        double xy[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
          if (!TryStrToFloat(fields[k], xy[k])) {
            cause = std::string("The ") + "xy"[k] + " of the row is not a number.";
            StrToFloat(fields[k]);
          }
        // A row of more values is no projection (a row of 3D coordinates, for one).
        if (fields.size() > 2) throw EBlockLayout(holds());
        Points.push_back({xy[0], xy[1], Radius, 0x000000});
      },
      RunTimeCause(cause));
}

std::vector<int32_t> FindRecordStarts(const TStringList& SDFLines) {
  std::vector<int32_t> starts{0};
  for (int i = 0; i < SDFLines.Count(); ++i)
    if (SDFLines[i] == "$$$$") starts.push_back(i + 1);
  return starts;
}

int IncompleteRecord(const TStringList& SDFLines, const std::vector<int32_t>& RecordStarts) {
  for (int i = RecordStarts.back(); i < SDFLines.Count(); ++i)
    if (SDFLines[i].find_first_not_of(" \t") != std::string::npos)
      return static_cast<int>(RecordStarts.size());
  return 0;
}

int RecordFaultLine(const std::vector<int32_t>& RecordStarts, int Rec,
                    const std::exception& Error) {
  const int first = RecordStarts[Rec] + 1;
  if (const auto* field = dynamic_cast<const ESDFLineError*>(&Error)) return first + field->Line;
  if (dynamic_cast<const EListError*>(&Error)) return RecordStarts[Rec + 1];
  return first;
}

bool DataFieldName(const std::string& Line, std::string& Name) {
  if (Line.empty() || Line[0] != '>') return false;
  const size_t open = Line.find('<');
  if (open == std::string::npos) return false;
  const size_t close = Line.find('>', open + 1);
  Name = Line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  return true;
}

bool CaseLess(const std::string& A, const std::string& B) {
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) <
           std::toupper(static_cast<unsigned char>(b));
  });
}

std::vector<std::string> SortedUnique(std::vector<std::string> Texts) {
  std::stable_sort(Texts.begin(), Texts.end(), CaseLess);
  auto same = [](const std::string& a, const std::string& b) {
    return !CaseLess(a, b) && !CaseLess(b, a);
  };
  Texts.erase(std::unique(Texts.begin(), Texts.end(), same), Texts.end());
  return Texts;
}

int RankOf(const std::vector<std::string>& Sorted, const std::string& Text) {
  const auto it = std::lower_bound(Sorted.begin(), Sorted.end(), Text, CaseLess);
  if (it == Sorted.end() || CaseLess(Text, *it)) return 0;
  return static_cast<int>(it - Sorted.begin()) + 1;
}

std::vector<std::string> CollectFieldNames(const TStringList& SDFLines) {
  std::vector<std::string> names;
  std::string name;
  for (const std::string& line : SDFLines.Lines)
    if (DataFieldName(line, name)) names.push_back(name);
  return SortedUnique(std::move(names));
}

RFieldValues CollectFieldValues(const TStringList& SDFLines, const std::string& Field,
                                size_t RecordCount) {
  RFieldValues result;
  result.RecordValue.assign(RecordCount, std::string());
  size_t count = 0;
  std::string name;
  for (int i = 0; i < SDFLines.Count(); ++i) {
    if (SDFLines[i] == "$$$$") ++count;
    if (!DataFieldName(SDFLines[i], name) || name != Field) continue;
    const std::string& value = SDFLines.Get(i + 1);
    result.Values.push_back(value);
    // A header after the last "$$$$" belongs to no record.
    if (count + 1 < result.RecordValue.size()) result.RecordValue[count + 1] = value;
  }
  result.Values = SortedUnique(std::move(result.Values));
  return result;
}

TStringList RecordLines(const TStringList& SDFLines, const std::vector<int32_t>& RecordStarts,
                        int Rec) {
  const int n = static_cast<int>(RecordStarts.size());
  if (Rec < 0 || Rec >= n) throw ListIndexError(Rec);
  if (Rec + 1 >= n) throw ListIndexError(Rec + 1);
  TStringList lines;
  lines.Lines.assign(SDFLines.Lines.begin() + RecordStarts[Rec],
                     SDFLines.Lines.begin() + RecordStarts[Rec + 1]);
  return lines;
}

std::string WithoutExtension(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName;
  return FileName.substr(0, dot);
}

std::string MissingFiles(const std::vector<std::string>& Names, const TFileExists& Exists) {
  std::string text;
  for (const std::string& name : Names) {
    if (name.empty() || Exists(name)) continue;
    if (!text.empty()) text += '\n';
    text += OpenFileError(name).what();
  }
  return text;
}

RGuessedNames GuessFromModel(const std::string& XMLName, const TFileExists& Exists) {
  const std::string base = WithoutExtension(XMLName);
  RGuessedNames names;
  if (Exists(base + "R.svm")) names.Resp = base + "R.svm";
  if (Exists(base + "Prj.mat")) names.Prj = base + "Prj.mat";
  return names;
}

RGuessedNames GuessFromProjections(const std::string& PrjName, const TFileExists& Exists) {
  std::string base = WithoutExtension(PrjName);
  base.resize(base.size() > 3 ? base.size() - 3 : 0);
  RGuessedNames names;
  if (Exists(base + "R.svm")) names.Resp = base + "R.svm";
  return names;
}

} // namespace pardel
