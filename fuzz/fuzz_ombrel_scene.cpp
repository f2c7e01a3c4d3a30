// The manifold viewer's "OK": both coordinate files and the model file (the three parts of
// the input) into one scene.
#include "FuzzSupport.h"
#include "uLatentSamples.h"
#include "uOmbrelScene.h"
#include "ufileerror.h"
#include "ulinalg.h"

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<std::string> parts = SplitParts(AsText(Data, Size), 3);
  const std::string data = ScratchFile("Z3D.mat", parts[0]);
  const std::string wphi = ScratchFile("WPhi3D.mat", parts[1]);
  const std::string xml = ScratchFile("model.xml", parts[2]);
  TOmbrelScene scene;
  // The readers' own refusals, each naming one of the three files.
  std::string named;
  const auto load = [&] {
    try {
      LoadScene(data, wphi, xml, scene);
    } catch (const EFileError& e) {
      named = e.File;
      throw;
    }
  };
  if (!ReadsOrRefuses<EListError, EConvertError, ECutShort, EBlockLayout, ESampleLayout,
                      EMapMismatch>(load)) {
    FUZZ_CHECK(named.empty() || named == data || named == wphi || named == xml);
    return 0;
  }
  FUZZ_CHECK(scene.GLPtsW.size() == scene.GLPtsWColors.size());
  FUZZ_CHECK(scene.GLwMesh.size() % 3 == 0);
  return 0;
}
