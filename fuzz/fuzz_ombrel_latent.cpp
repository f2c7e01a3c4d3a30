// The manifold viewer's latent-sample scan of a model file's lines, and the wireframe built
// on what it found.
#include "FuzzSupport.h"
#include "uLatentSamples.h"
#include "uWireframe.h"

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("model.xml", AsText(Data, Size));
  std::vector<TLatentSample> samples;
  if (!ReadsOrRefuses<EListError, EConvertError, ESampleLayout>(
          [&] { samples = ReadLatentSamples(file); }))
    return 0;
  FUZZ_CHECK(!samples.empty()); // an element without rows is refused, as the model reader does
  // One node row per sample but the last, so that a missing corner is met as well.
  std::vector<T3DPointF> nodes;
  for (size_t k = 0; k + 1 < samples.size(); ++k)
    nodes.push_back({static_cast<float>(k), static_cast<float>(samples[k].x), 0.0f});
  const std::vector<T3DPointF> mesh = BuildWireframe(samples, nodes);
  FUZZ_CHECK(mesh.size() % 3 == 0 && mesh.size() <= samples.size() * 3 * SlotCount);
  return 0;
}
