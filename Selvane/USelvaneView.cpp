/*
 * Turns the viewer's data into what the chart and the form show: colours for the values of a data
 * field, bubbles for the latent samples, for the node responsibility sums and for one record's
 * responsibilities, moves between records, and the texts of its messages. Field colours come from
 * a fixed table for up to five values and from an interpolated ramp beyond that, where values that
 * are all numbers are ranked by number. Bubble radii are in axis units and derive from the sample
 * radius 1/sqrt(K).
 */
#include "USelvaneView.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pardel {

// Indexed [count][rank], both from 1 up to 5; ValueColor keeps rank within 1..Count, so row 0 and
// column 0 are never read.
const TColor CMyColors[6][6] = {
    {clGray, clGray, clGray, clGray, clGray, clGray},
    {clGray, clBlack, clGray, clGray, clGray, clGray},
    {clGray, clBlack, clWhite, clGray, clGray, clGray},
    {clGray, clBlack, clGray, clWhite, clGray, clGray},
    {clGray, clBlack, clGray, clSilver, clWhite, clGray},
    {clGray, clBlack, clGray, clGray, clSilver, clWhite},
};

namespace {

// Anchors of the ramp for more than five values, as red, green, blue: dark to light and
// never close to the cream of records without the field.
constexpr int RampAnchors[5][3] = {{0x44, 0x01, 0x54},
                                   {0x3B, 0x52, 0x8B},
                                   {0x21, 0x91, 0x8C},
                                   {0x5E, 0xC9, 0x62},
                                   {0xFD, 0xE7, 0x25}};

TColor RampColor(int Count, int Rank) {
  // Rank 1..Count maps to t in 0..4; e.g. Count 9, Rank 5 gives t = 2, exactly the third anchor.
  // Only reached with Count above 5, so Count - 1 is never zero.
  const double t = 4.0 * (Rank - 1) / (Count - 1);
  // Clamping to 3 lets Rank = Count (t = 4) take the last segment with f = 1, landing on the last
  // anchor instead of indexing past it.
  const int seg = std::min(3, static_cast<int>(t));
  const double f = t - seg;
  int rgb[3];
  for (int c = 0; c < 3; ++c)
    rgb[c] = static_cast<int>(
        std::lround(RampAnchors[seg][c] + f * (RampAnchors[seg + 1][c] - RampAnchors[seg][c])));
  // Red goes in the low byte, giving the $BBGGRR layout of TColor.
  return static_cast<TColor>(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
}

// The number a value's text holds, blanks around it allowed.
bool ValueNumber(const std::string& Text, double& Value) {
  // Only spaces and tabs are trimmed; an all-blank text is no number.
  const size_t first = Text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const size_t last = Text.find_last_not_of(" \t");
  return TryStrToFloat(std::string_view(Text).substr(first, last - first + 1), Value);
}

// The ramp ranks of Values when every one is a number: its place in numeric order, from 1, the
// place of the first of equal numbers; empty when some value is no number.
std::vector<int> NumericRanks(const std::vector<std::string>& Values) {
  std::vector<double> numbers(Values.size());
  // A single value that is no number drops numeric ranking for the whole list.
  for (size_t i = 0; i < Values.size(); ++i)
    if (!ValueNumber(Values[i], numbers[i])) return {};
  std::vector<double> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> ranks;
  // Equal numbers share the rank of the first of them; e.g. "3", "1", "3" sort to 1, 3, 3 and get
  // ranks 2, 1, 2, so equal values get one colour.
  for (double v : numbers)
    ranks.push_back(
        static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin()) + 1);
  return ranks;
}

} // namespace

TColor ValueColor(int Count, int Rank) {
  // Ranks outside 1..Count, every rank when Count is 0 among them, get cream.
  if (Rank < 1 || Rank > Count) return clCream;
  if (Count <= 5) return CMyColors[Count][Rank];
  return RampColor(Count, Rank);
}

std::vector<TColor> FieldColors(const std::vector<std::string>& Values) {
  const int count = static_cast<int>(Values.size());
  // Ranking by number is tried only for more than five values; otherwise, or when some value is no
  // number, the list's own order gives ranks 1..count.
  std::vector<int> ranks = count > 5 ? NumericRanks(Values) : std::vector<int>();
  if (ranks.empty())
    for (int r = 1; r <= count; ++r) ranks.push_back(r);
  std::vector<TColor> colors;
  for (int r : ranks) colors.push_back(ValueColor(count, r));
  return colors;
}

double SampleRadius(int K) {
  // E.g. K = 400 gives 0.05; K = 0 would give an infinite radius.
  return 1.0 / std::sqrt(static_cast<double>(K));
}

double ProjectionRadius(double NodeRadius, int TrackBarPos) {
  // Each step of the track bar is a tenth of the node radius: position 10 gives the node radius
  // itself.
  return NodeRadius * 0.1 * TrackBarPos;
}

std::vector<RBubble> SampleBubbles(const TMatrix& LatentGrid, double NodeRadius) {
  std::vector<RBubble> bubbles;
  // Rows 1..High of the grid are the nodes; columns 1 and 2 are x and y.
  for (int k = 1; k <= LatentGrid.High(); ++k)
    bubbles.push_back({LatentGrid[k][1], LatentGrid[k][2], NodeRadius, clBlack});
  return bubbles;
}

std::vector<RBubble> ResponsibilityBubbles(const TMatrix& LatentGrid, const TVector& ScaledSums,
                                           double NodeRadius) {
  // Only nodes present in both the grid and the sums get bubbles.
  const int K = std::min(LatentGrid.High(), ScaledSums.High());
  std::vector<RBubble> bubbles;
  // The 0.003 added keeps a node whose scaled sum is 0 visible; e.g. with NodeRadius 0.05 a sum
  // scaled to 1 gives 0.053.
  for (int k = 1; k <= K; ++k)
    bubbles.push_back(
        {LatentGrid[k][1], LatentGrid[k][2], ScaledSums[k] * NodeRadius + 0.003, clBlack});
  // A second set of fixed 0.003 dots follows all the sized bubbles, so the list holds 2K entries.
  for (int k = 1; k <= K; ++k)
    bubbles.push_back({LatentGrid[k][1], LatentGrid[k][2], 0.003, clBlack});
  return bubbles;
}

std::vector<RBubble> NodeBubbles(const TMatrix& RespMatrix, const TMatrix& LatentGrid, int Rec,
                                 double NodeRadius, TColor Color) {
  std::vector<RBubble> bubbles;
  // Rec is from 0, and matrix row Rec + 1 holds its line; a record outside the rows gives no
  // bubbles.
  if (Rec < 0 || Rec + 1 > RespMatrix.High()) return bubbles;
  const double* row = RespMatrix[Rec + 1];
  const int K = RespMatrix.ColHigh();
  // Starting at 0, a row with no positive value keeps mx at 0; otherwise the largest value gets
  // NodeRadius, e.g. values 0.2 and 0.8 give 0.25 and 1 times NodeRadius.
  double mx = 0;
  for (int k = 1; k <= K; ++k) mx = std::max(mx, row[k]);
  for (int k = 1; k <= K && k <= LatentGrid.High(); ++k) {
    // Without a positive value there is no scale: every node gets radius 0.
    const double radius = mx > 0 ? NodeRadius * row[k] / mx : 0.0;
    bubbles.push_back({LatentGrid[k][1], LatentGrid[k][2], radius, Color});
  }
  return bubbles;
}

std::optional<int> Navigate(TNavigation Move, int Current, int Count) {
  switch (Move) {
  case TNavigation::First:
    return 0;
  case TNavigation::Last:
    return Count - 1;
  case TNavigation::Previous:
  // A move past either end gives no record rather than wrapping round.
  case TNavigation::Next: {
    const int target = Current + (Move == TNavigation::Next ? 1 : -1);
    if (target >= 0 && target < Count) return target;
    return std::nullopt;
  }
  }
  return std::nullopt;
}

std::optional<int> GoToRecord(const std::string& Text, int Count) {
  // The text is a record number from 1, trimmed of spaces only, and the result is from 0; e.g. " 3
  // " with Count 5 gives 2, while 0 or 6 gives none.
  const size_t first = Text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string digits = Text.substr(first, Text.find_last_not_of(' ') - first + 1);
  int32_t t = 0;
  if (!TryStrToInt(digits, t)) return std::nullopt;
  if (t - 1 >= 0 && t - 1 < Count) return t - 1;
  return std::nullopt;
}

std::string RecordLabel(int Rec, const std::string& Value) {
  return "Looking at Record: " + std::to_string(Rec + 1) + " -|- " + Value;
}

// Record is already from 1, as IncompleteRecord gives it, unlike the Rec arguments of the other
// texts, which are from 0.
std::string IncompleteRecordText(int Record) {
  return "The last record (" + std::to_string(Record) +
         ") is incomplete: the file ends before its \"$$$$\" line.";
}

std::string NoRecordText() {
  return "The file holds no record.";
}

std::string ShortRecordText(int Rec) {
  return "Record " + std::to_string(Rec + 1) +
         " has too few lines: its counts line or some of its atom and bond lines are missing.";
}

std::string InRecordText(int Rec) {
  return "In record " + std::to_string(Rec + 1) + ".";
}

std::string NoPointText(int Rec, bool ProjectionsLoaded) {
  // Tells a missing projection file apart from a file with too few rows.
  if (!ProjectionsLoaded)
    return "No projection file is loaded, so record " + std::to_string(Rec + 1) +
           " has no point on the map.";
  return "Record " + std::to_string(Rec + 1) + " has no row in the projection file.";
}

std::string UnreadPointText(int Rec, const std::string& PrjFile) {
  return "The projection file \"" + PrjFile + "\" could not be read, so record " +
         std::to_string(Rec + 1) + " has no point on the map.";
}

std::string CountMismatchText(int Records, int Rows) {
  return "WARNING: the SDF file holds " + std::to_string(Records) +
         " records but the projection file " + std::to_string(Rows) +
         " rows: molecules and points do not match.";
}

std::string RespCountMismatchText(const std::string& RespFile, int RespLines,
                                  const std::string& OtherKind, const std::string& Other,
                                  int OtherCount, const std::string& OtherItems) {
  // The second half reads as OtherKind, Other, OtherCount, OtherItems; e.g. "SDF file", its name,
  // 12 and "records".
  return "WARNING: the responsibility file " + RespFile + " holds " + std::to_string(RespLines) +
         " lines but the " + OtherKind + " " + Other + " " + std::to_string(OtherCount) + " " +
         OtherItems + ": molecules and responsibilities do not match.";
}

} // namespace pardel
