#include "USelvaneFiles.h"

#include "UGTMBase.h"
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
  ReadEachLine(FileName, 0, Lines.Count(), [&](int i) {
    const std::vector<std::string_view> fields = SplitFields(Lines[i]);
    RequireLabel(fields);
    for (size_t f = 1; f < fields.size(); ++f) {
      const size_t colon = fields[f].find(':');
      if (colon == std::string_view::npos) throw ListIndexError(1);
      const int32_t node = StrToInt(fields[f].substr(0, colon));
      // Only the first ":" splits; the value is the text up to a second one.
      const size_t next = fields[f].find(':', colon + 1);
      const double value = StrToFloat(fields[f].substr(colon + 1, next - colon - 1));
      if (node < 1 || node > K) throw ENodeError(ENonExistingNodes);
      if (!store) continue;
      RespMatrix[i + 1][node] = value;
      NodeSums[node] += value;
    }
  });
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
  // A projection in blocks appends one named block per block: their rows follow each other.
  EachBlockRow(Lines, FileName, [&](int i) {
    const std::vector<std::string_view> fields = SplitFields(Lines[i]);
    if (fields.size() < 2) throw ListIndexError(static_cast<int>(fields.size()));
    const double x = StrToFloat(fields[0]), y = StrToFloat(fields[1]);
    // A row of more values is no projection (a row of 3D coordinates, for one).
    if (fields.size() > 2)
      throw EBlockLayout("A projection row holds two values (x and y); this one has " +
                         std::to_string(fields.size()) + ".");
    Points.push_back({x, y, Radius, 0x000000});
  });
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
