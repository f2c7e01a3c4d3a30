/*
 * Builds the scene in a fixed order: both coordinate files, one bounding box over both, the
 * normalised clouds, then the latent samples and the wireframe.
 */
#include "uOmbrelScene.h"

#include "uLatentSamples.h"
#include "uWireframe.h"

namespace pardel {

void TOmbrelScene::Clear() {
  GLPts.clear();
  GLPtsW.clear();
  GLPtsWColors.clear();
  GLwMesh.clear();
}

void LoadScene(const std::string& DataFile, const std::string& WPhiFile, const std::string& XMLFile,
               TOmbrelScene& Scene) {
  // A reused scene starts empty.
  Scene.Clear();
  const std::vector<T3DPoint> points = ReadCoordinateRows(DataFile);
  const std::vector<T3DPoint> nodes = ReadCoordinateRows(WPhiFile);
  // One shared box keeps points and nodes in place relative to each other. With data x in [0, 10]
  // and nodes in [2, 4], a node at x 2 maps to -0.6.
  TBoundingBox box;
  for (const T3DPoint& p : points) box.Grow(p);
  for (const T3DPoint& w : nodes) box.Grow(w);

  for (const T3DPoint& p : points) Scene.GLPts.push_back(box.Normalize(p));
  for (const T3DPoint& w : nodes) {
    Scene.GLPtsW.push_back(box.Normalize(w));
    Scene.GLPtsWColors.push_back(NodeColor);
  }
  // Read after both clouds are filled, so a model-file error leaves both clouds in the scene.
  const std::vector<TLatentSample> samples = ReadLatentSamples(XMLFile);
  // Row k of the node file is latent sample k only when both come from one map.
  if (samples.size() != nodes.size())
    throw EMapMismatch("The model file \"" + XMLFile + "\" has " + std::to_string(samples.size()) +
                       " latent samples but the manifold file \"" + WPhiFile + "\" has " +
                       std::to_string(nodes.size()) + " node rows.");
  // Indexes GLPtsW by sample number, which the count check above keeps in range.
  Scene.GLwMesh = BuildWireframe(samples, Scene.GLPtsW);
}

} // namespace pardel
