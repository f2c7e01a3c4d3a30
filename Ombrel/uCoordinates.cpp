#include "uCoordinates.h"

#include "usysutils.h"

namespace pardel {

namespace {

bool IsFieldSeparator(char C) {
  return C == ',' || C == ' ';
}

float NormalizeAxis(double V, double Min, double Max) {
  const double range = Max - Min;
  if (range == 0) return 0.0f;
  return static_cast<float>((V - Min) * 2 / range - 1);
}

} // namespace

TStringList SplitFields(const std::string& Line) {
  TStringList fields;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && IsFieldSeparator(Line[i])) ++i;
    const size_t start = i;
    while (i < Line.size() && !IsFieldSeparator(Line[i])) ++i;
    if (i > start) fields.Add(Line.substr(start, i - start));
  }
  return fields;
}

std::vector<T3DPoint> ReadCoordinateRows(const std::string& FileName) {
  TStringList lines;
  lines.LoadFromFile(FileName);
  std::vector<T3DPoint> rows;
  for (int i = 1; i <= lines.Count() - 2; ++i) {
    const TStringList fields = SplitFields(lines[i]);
    rows.push_back(
        {StrToFloat(fields.Get(0)), StrToFloat(fields.Get(1)), StrToFloat(fields.Get(2))});
  }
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
