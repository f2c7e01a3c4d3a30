// The manifold viewer's coordinate file reader, with the normalisation of what it read.
#include "FuzzSupport.h"
#include "uCoordinates.h"
#include "ulinalg.h"

#include <cmath>

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("coordinates.mat", AsText(Data, Size));
  std::vector<T3DPoint> rows;
  // A read that refuses the file ends the run, leaving nothing to normalise.
  if (!ReadsOrRefuses<EListError, EConvertError, ECutShort, EBlockLayout>(
          [&] { rows = ReadCoordinateRows(file); }))
    return 0;
  TBoundingBox box;
  // The box spans every row read, so each normalised coordinate should fall within -1..1.
  for (const T3DPoint& p : rows) box.Grow(p);
  // An extent can be infinite or NaN, as when Min is -1e308 and Max is 1e308.
  const double range[3] = {box.Max().x - box.Min().x, box.Max().y - box.Min().y,
                           box.Max().z - box.Min().z};
  for (const T3DPoint& p : rows) {
    const T3DPointF q = box.Normalize(p);
    // Axes whose extent is not finite are not checked, since their values have no bound.
    for (int a = 0; a < 3; ++a)
      if (std::isfinite(range[a])) FUZZ_CHECK(q[a] >= -1.0f && q[a] <= 1.0f);
  }
  return 0;
}
