// What the map viewer reads: responsibility lines, projection blocks, SDF records and their
// data fields, and the file names it guesses from the model or the projection file.
#pragma once

#include "ufileerror.h"
#include "ustrlist.h"
#include "usysutils.h"
#include "utypes.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pardel {

// A responsibility line that names a node the model does not have; what() is the message.
struct ENodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
extern const char* const ENonExistingNodes;

// A responsibility line not as the writer writes it: empty, starting with an empty field or a
// node:value pair where the label of its data row belongs, or whose nodes do not ascend one by
// one up to the map's last node.
struct EResponsibilityLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the lines of a responsibility file into RespMatrix (row i + 1 = line i, column k =
// node k, sized lines x K, zero where a line names no node, whatever it held before) and
// adds every value to NodeSums[k] (sized to K, zeroed). The first field of each line (its
// log-likelihood or "?") is skipped; the others are node:value pairs. Each line is checked as
// the writer writes it before anything of it is stored: a line without that label, whose nodes
// do not ascend, name a node twice or do not end with node K throws EResponsibilityLine (saying
// so, or that the file belongs to a smaller map when no line ends with node K), a node outside
// 1..K ENonExistingNodes. More lines than a matrix holds are refused before anything is
// stored. Lines being the lines of FileName, an error met in one names the file and its line
// (as ReadEachLine does), and a run-time error (a pair without ":", a number that is none) or
// a node outside 1..K gets its cause in words.
void ReadResponsibilities(const TStringList& Lines, int K, TMatrix& RespMatrix, TVector& NodeSums,
                          const std::string& FileName = {});

// The lines of the responsibility file FileName. A file whose last line has no line end is cut
// inside it: refused at that line (ECutShort).
TStringList LoadResponsibilityLines(const std::string& FileName);

// Scales the sums 1..High into [0, 1]: (s - lo) / (hi - lo) with lo = min(0, smallest) and
// hi = max(0, largest). All sums 0 (no range) stay 0.
void ScaleNodeSums(TVector& NodeSums);

// A point of the chart, radius in axis units, colour as $BBGGRR.
using TColor = uint32_t;
struct RBubble {
  double X = 0, Y = 0, Radius = 0;
  TColor Color = 0;
};

// Appends the data rows of the named matrix blocks of FileName's Lines, in order, to Points:
// field 0 is x, field 1 is y; each point gets Radius and the colour black. On a bad row (a
// value that is no number, fewer than two values, or more: EBlockLayout) the rows before it
// stay. A file cut short or without its first header is refused before any row is taken, a
// header or footer out of place (as EachBlockRow reads them) after the rows before it. Errors
// are EFileErrors of FileName at their line; a row too short or a value that is no number gets
// its cause in words.
void ReadProjections(const TStringList& Lines, double Radius, std::vector<RBubble>& Points,
                     const std::string& FileName);

// Index of the first line of each record, plus one entry past every "$$$$" line: [0, ...].
std::vector<int32_t> FindRecordStarts(const TStringList& SDFLines);

// The number (from 1) of a last record that the file ends inside, before its "$$$$" line: text
// other than blank lines after the last "$$$$" line (or in a file without one). 0 when the file
// ends with a whole record.
int IncompleteRecord(const TStringList& SDFLines, const std::vector<int32_t>& RecordStarts);

// The line of the SDF file (from 1) at fault when the molecule reader refused the lines of
// record Rec (from 0) with Error: the record line that its error names, the record's last line
// for a record too short for its counts (EListError), else the record's first line.
int RecordFaultLine(const std::vector<int32_t>& RecordStarts, int Rec, const std::exception& Error);

// The field name of a data header line (first character ">"): the text between the first "<"
// and the next ">" (or the line end). False for any other line.
bool DataFieldName(const std::string& Line, std::string& Name);

// Case-insensitive ordering of texts (letters compared as capitals).
bool CaseLess(const std::string& A, const std::string& B);
// Sorts the texts case-insensitively and drops later case-insensitive duplicates.
std::vector<std::string> SortedUnique(std::vector<std::string> Texts);
// Position of Text in a SortedUnique list, from 1; 0 when it is absent.
int RankOf(const std::vector<std::string>& Sorted, const std::string& Text);

// Names of the data fields of every header line, sorted, without duplicates.
std::vector<std::string> CollectFieldNames(const TStringList& SDFLines);

// Values of one field: Values holds every distinct value (sorted, case-insensitive), and
// RecordValue[r] (r = 1..records; size = entries of RecordStarts) the value of record r,
// empty where the record lacks the field. The header name must equal Field exactly.
struct RFieldValues {
  std::vector<std::string> Values;
  std::vector<std::string> RecordValue;
};
RFieldValues CollectFieldValues(const TStringList& SDFLines, const std::string& Field,
                                size_t RecordCount);

// The lines of record Rec (from 0), its "$$$$" line included; a record outside the starts
// throws the list-index error.
TStringList RecordLines(const TStringList& SDFLines, const std::vector<int32_t>& RecordStarts,
                        int Rec);

// The file name without its extension (the folder kept).
std::string WithoutExtension(const std::string& FileName);

using TFileExists = std::function<bool(const std::string&)>;

// One line "Unable to open file "<name>"" for each non-empty name that names no file, in
// order; empty when every name is empty or names a file.
std::string MissingFiles(const std::vector<std::string>& Names, const TFileExists& Exists);

// Names proposed after a model or a projection file is chosen: empty where no such file.
struct RGuessedNames {
  std::string Resp, Prj;
};
RGuessedNames GuessFromModel(const std::string& XMLName, const TFileExists& Exists);
RGuessedNames GuessFromProjections(const std::string& PrjName, const TFileExists& Exists);

} // namespace pardel
