#include "uCoordinates.h"

#include "ufileerror.h"
#include "ulinalg.h"
#include "usysutils.h"

namespace pardel {

namespace {

float NormalizeAxis(double V, double Min, double Max) {
  const double range = Max - Min;
  if (range == 0) return 0.0f;
  return static_cast<float>((V - Min) * 2 / range - 1);
}

// Fields 0, 1 and 2 of a row, taken in order: "x" fails as a number before it fails as short
// or as long. A run-time error of it leaves its meaning in words in Cause.
T3DPoint RowOfLine(const std::string& Line, std::string& Cause) {
  const std::vector<std::string_view> fields = SplitFields(Line);
  const auto coordinate = [&](size_t k) {
    if (k >= fields.size()) {
      Cause = "A row needs three values (x, y and z); this one has " +
              std::to_string(fields.size()) + ".";
      throw ListIndexError(static_cast<long long>(k));
    }
    double value = 0;
    if (!TryStrToFloat(fields[k], value)) {
      Cause = std::string("The ") + "xyz"[k] + " of the row is not a number.";
      StrToFloat(fields[k]);
    }
    return value;
  };
  const T3DPoint point{coordinate(0), coordinate(1), coordinate(2)};
  // A row of more values is no 3D point (a row of WPhi.mat, for one).
  if (fields.size() > 3)
    throw EBlockLayout("A row holds three values (x, y and z); this one has " +
                       std::to_string(fields.size()) + ".");
  return point;
}

} // namespace

std::vector<T3DPoint> ReadCoordinateRows(const std::string& FileName) {
  std::vector<T3DPoint> rows;
  ReadingFile(FileName, [&] {
    TStringList lines;
    lines.LoadFromFile(FileName);
    std::string cause; // what a run-time error of the row being read means
    // A projection in blocks appends one named block per block: their rows follow each other.
    EachBlockRow(
        lines, FileName, [&](int i) { rows.push_back(RowOfLine(lines[i], cause)); },
        RunTimeCause(cause));
  });
  return rows;
}

void TBoundingBox::Grow(const T3DPoint& P) {
  if (empty_) {
    min_ = max_ = P;
    empty_ = false;
    return;
  }
  if (P.x < min_.x) min_.x = P.x;
  if (P.x > max_.x) max_.x = P.x;
  if (P.y < min_.y) min_.y = P.y;
  if (P.y > max_.y) max_.y = P.y;
  if (P.z < min_.z) min_.z = P.z;
  if (P.z > max_.z) max_.z = P.z;
}

T3DPointF TBoundingBox::Normalize(const T3DPoint& P) const {
  return {NormalizeAxis(P.x, min_.x, max_.x), NormalizeAxis(P.y, min_.y, max_.y),
          NormalizeAxis(P.z, min_.z, max_.z)};
}

} // namespace pardel
