// The content of the 3D scene built by one "OK": both point clouds and the wireframe.
#pragma once

#include "uCoordinates.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace pardel {

using TColorF = std::array<float, 3>;

// Colours chosen for what carries none of its own; both stand out on black and on white.
constexpr TColorF DataPointColor{1.0f, 0.55f, 0.0f}; // orange
constexpr TColorF WireColor{0.5f, 0.5f, 0.5f};       // mid grey
constexpr TColorF NodeColor{1.0f, 0.0f, 1.0f};       // magenta

// The model file and the nodes' file describe maps of different sizes; the text names both.
struct EMapMismatch : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TOmbrelScene {
  std::vector<T3DPointF> GLPts;      // data items
  std::vector<T3DPointF> GLPtsW;     // nodes
  std::vector<TColorF> GLPtsWColors; // one per node
  std::vector<T3DPointF> GLwMesh;    // three vertices per triangle

  void Clear();
};

// Builds Scene from the data items' and the nodes' coordinate files and the model file's
// latent samples, all normalised with one box into [-1, 1]. Scene is emptied first; on an
// error what was added before it stays and the error propagates, naming the file it came from
// (an EFileError, see the readers).
// A model whose latent samples differ in number from the node rows is an error that leaves the
// mesh empty.
void LoadScene(const std::string& DataFile, const std::string& WPhiFile, const std::string& XMLFile,
               TOmbrelScene& Scene);

} // namespace pardel
