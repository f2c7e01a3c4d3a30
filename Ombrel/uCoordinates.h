// Reading of the three-dimensional coordinate files and their normalisation into [-1, 1].
#pragma once

#include "ustrlist.h"

#include <array>
#include <string>
#include <vector>

namespace pardel {

struct T3DPoint {
  double x = 0, y = 0, z = 0;
};

// A point handed to the scene, in single precision.
using T3DPointF = std::array<float, 3>;

// The rows of the named matrix blocks of a file, in order, headers and footers as EachBlockRow
// reads them; fields 0, 1 and 2 as x, y and z. A row of more than three values is refused
// (EBlockLayout). Errors are EFileErrors of FileName, at their line where it is known, carrying
// the run-time error (EListError, EConvertError, EFOpenError), EBlockLayout or ECutShort; a row
// too short or a value that is no number gets its cause in words.
std::vector<T3DPoint> ReadCoordinateRows(const std::string& FileName);

// Smallest and largest value per axis; the first point sets both.
class TBoundingBox {
public:
  void Grow(const T3DPoint& P);
  bool Empty() const { return empty_; }
  const T3DPoint& Min() const { return min_; }
  const T3DPoint& Max() const { return max_; }

  // Each axis mapped linearly onto [-1, 1]. An axis without range (every point has the
  // same coordinate) maps onto 0, its centre, instead of dividing by zero.
  T3DPointF Normalize(const T3DPoint& P) const;

private:
  bool empty_ = true;
  T3DPoint min_, max_;
};

} // namespace pardel
