// The fields of a map model that the viewer takes as read: sizes, RBF width, latent samples
// (MatX, K rows) and RBF centres (MatM, M rows), columns 1 (x) and 2 (y).
#pragma once

#include "utypes.h"

#include <stdexcept>
#include <string>

namespace pardel {

struct RMapModel {
  int D = 0, K = 0, M = 0;
  double Sigma = 0;
  TMatrix MatX, MatM;
};

// The file of a multinomial map, which the viewer does not show.
struct EMultinomialMap : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a model file through the engine's dense model reader; its errors pass through, among
// them the refusal of a map without nodes (K below 1), whose samples would have an infinite
// radius. The file of a multinomial map is refused as such (EMultinomialMap, at the line of the
// reader's refusal).
RMapModel ReadMapModel(const std::string& FileName);

} // namespace pardel
