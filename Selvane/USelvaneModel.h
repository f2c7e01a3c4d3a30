// The fields of a map model that the viewer takes as read: sizes, RBF width, latent samples
// (MatX, K rows) and RBF centres (MatM, M rows), columns 1 (x) and 2 (y).
#pragma once

#include "utypes.h"

#include <string>

namespace pardel {

struct RMapModel {
  int D = 0, K = 0, M = 0;
  double Sigma = 0;
  TMatrix MatX, MatM;
};

// Reads a model file through the engine's dense model reader; its errors pass through, among
// them the refusal of a map without nodes (K below 1), whose samples would have an infinite
// radius.
RMapModel ReadMapModel(const std::string& FileName);

} // namespace pardel
