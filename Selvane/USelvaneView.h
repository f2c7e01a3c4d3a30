// What the map viewer computes for its chart and its record browsing: the point colours of a
// field's values, the bubble radii, the record navigation and the record label.
#pragma once

#include "USelvaneFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace pardel {

constexpr TColor clBlack = 0x000000, clGray = 0x808080, clSilver = 0xC0C0C0, clWhite = 0xFFFFFF,
                 clCream = 0xF0FBFF;

// Colour of rank r (1..5) of a field with n (1..5) distinct values: CMyColors[n][r]. Row and
// column 0 are not used.
extern const TColor CMyColors[6][6];

// Colour of a value of rank Rank among Count distinct values: cream for rank 0 (value absent),
// the CMyColors table up to five values, beyond that an ordered ramp from dark violet through
// blue and green to yellow (rank 1 darkest).
TColor ValueColor(int Count, int Rank);

// The colour of each of a field's distinct values (a SortedUnique list), in the list's order:
// the CMyColors table by the list's ranks up to five values; beyond that the ramp, in numeric
// order when every value is a number (blanks around it allowed; equal numbers share a colour),
// else in the list's order.
std::vector<TColor> FieldColors(const std::vector<std::string>& Values);

// Red, green and blue of a $BBGGRR colour.
inline int RedOf(TColor C) {
  return C & 0xFF;
}
inline int GreenOf(TColor C) {
  return (C >> 8) & 0xFF;
}
inline int BlueOf(TColor C) {
  return (C >> 16) & 0xFF;
}

// Base bubble radius of a model with K nodes: 1 / sqrt(K).
double SampleRadius(int K);
// Radius of a projected molecule at a track-bar position.
double ProjectionRadius(double NodeRadius, int TrackBarPos);

// One bubble of radius NodeRadius per latent sample (LatentGrid rows 1..K, columns 1, 2).
std::vector<RBubble> SampleBubbles(const TMatrix& LatentGrid, double NodeRadius);
// The responsibility view of the nodes: one bubble per node of radius
// ScaledSums[k] * NodeRadius + 0.003, then one dot of radius 0.003 per node.
std::vector<RBubble> ResponsibilityBubbles(const TMatrix& LatentGrid, const TVector& ScaledSums,
                                           double NodeRadius);
// The node bubbles of record Rec (from 0): radius NodeRadius * R / (largest R of the record,
// at least 0), all in Color. Nothing when no row of RespMatrix belongs to the record; nodes
// beyond LatentGrid are skipped; a record without a positive responsibility gives radius 0.
std::vector<RBubble> NodeBubbles(const TMatrix& RespMatrix, const TMatrix& LatentGrid, int Rec,
                                 double NodeRadius, TColor Color);

// Record navigation over Count records (0..Count-1): the new current record, or nothing.
enum class TNavigation { First, Previous, Next, Last };
std::optional<int> Navigate(TNavigation Move, int Current, int Count);
// The record edit's text as a record from 0, when it is a whole number 1..Count.
std::optional<int> GoToRecord(const std::string& Text, int Count);

// "Looking at Record: " + (Rec + 1) + " -|- " + Value.
std::string RecordLabel(int Rec, const std::string& Value);

// What a record's error says on the line after its own text; Rec and Record count from 0 and
// from 1 respectively.
// The file ends inside its last record, Record, before the record's "$$$$" line.
std::string IncompleteRecordText(int Record);
// The file holds nothing but blank lines: no record at all.
std::string NoRecordText();
// The molecule reader ran out of the record's lines.
std::string ShortRecordText(int Rec);
// Any other fault of the record's lines.
std::string InRecordText(int Rec);
// The record has no point on the map: no projection file was loaded, or it has too few rows.
std::string NoPointText(int Rec, bool ProjectionsLoaded);
// The record has no point on the map because the projection file named, PrjFile, could not be
// opened or was refused.
std::string UnreadPointText(int Rec, const std::string& PrjFile);
// The SDF file's record count and the projection file's row count differ.
std::string CountMismatchText(int Records, int Rows);
// The responsibility file RespFile holds RespLines lines but another file of the molecules,
// Other, OtherCount items; OtherKind says what Other is ("projection file", "SDF file") and
// OtherItems what it counts ("rows", "records"). The warning names both files and both counts.
std::string RespCountMismatchText(const std::string& RespFile, int RespLines,
                                  const std::string& OtherKind, const std::string& Other,
                                  int OtherCount, const std::string& OtherItems);

} // namespace pardel
