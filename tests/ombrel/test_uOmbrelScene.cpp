/*
 * Tests that LoadScene reads a data file, a node file and a model file into one TOmbrelScene:
 * points normalised by one shared box, node colours and the node mesh. The error cases check which
 * file and line a failure names and what the scene keeps: points already read stay, while the mesh
 * is emptied. FailFileReadForTests injects read failures into named files and is reset at the end
 * of the test that arms it.
 */
#include "uOmbrelScene.h"

#include "OmbrelTestFiles.h"
#include "usysutils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace pardel;

namespace {

std::string ModelText(const std::string& Samples) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GTM>\n  <LatentSamples>" + Samples +
         "\n</GTM>\n";
}

std::string Unreadable(const std::string& FileName) {
  return "Unable to read file \"" + FileName + "\" (Input/output error)";
}

} // namespace

TEST(LoadScene, FixtureMap) {
  TOmbrelScene scene;
  LoadScene(Fixture("Z3D.mat"), Fixture("WPhi3D.mat"), Fixture("model3x3.xml"), scene);
  ASSERT_EQ(scene.GLPts.size(), 3u);
  ASSERT_EQ(scene.GLPtsW.size(), 9u);
  // One box over data and nodes: x -3..9, y -2..4; z has no range and maps onto 0.
  EXPECT_EQ(scene.GLPts[0], (T3DPointF{-1, -1.0f / 3, 0}));
  // The first point's -1/3 above is y = 0 within -2..4: (0 - 1) / 3, with centre 1 and half range
  // 3.
  EXPECT_EQ(scene.GLPts[2][0], 0.0f); // x = 3
  // The last node lands on the box's top corner in x and y.
  EXPECT_EQ(scene.GLPtsW[8], (T3DPointF{1, 1, 0}));
  ASSERT_EQ(scene.GLPtsWColors.size(), 9u);
  EXPECT_EQ(scene.GLPtsWColors[3], (TColorF{1, 0, 1}));
  // (54 - 8) x 3 = 138 entries.
  EXPECT_EQ(scene.GLwMesh.size(), (9u * 6u - 4u * 2u) * 3u); // corners reach five nodes
  // A second load starts afresh.
  LoadScene(Fixture("Z3D.mat"), Fixture("WPhi3D.mat"), Fixture("model3x3.xml"), scene);
  // Sizes equal to those of the first load show that the scene is cleared, not appended to.
  EXPECT_EQ(scene.GLPts.size(), 3u);
  EXPECT_EQ(scene.GLwMesh.size(), (9u * 6u - 4u * 2u) * 3u);
}

TEST(LoadScene, ErrorsNameTheirFileAndKeepWhatWasAddedBefore) {
  const std::string noEnd = ScratchFile("noend.xml", ModelText("0,0\n1,0\n0,1"));
  // The node file cut inside its last row: the old reader took that row for the footer and
  // drew a mesh of the wrong size.
  std::ifstream whole(Fixture("WPhi3D.mat"));
  std::string nodes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  const std::string cut =
      ScratchFile("cut.mat", nodes.substr(0, nodes.find(".*.*.*.*.\\") - 10)); // in row 9
  const struct {
    const char* what;
    std::string data, wphi, xml;
    std::string error, file;
    int line;
    // Sizes of GLPts and GLwMesh expected after the failure. There are 3 points when the data file
    // was read before the model file failed.
    size_t points, mesh;
    int failingRead = 0; // of the file named
  } cases[] = {
      {"data file missing", "/nonexistent/Z3D.mat", Fixture("WPhi3D.mat"), noEnd,
       "Unable to open file \"/nonexistent/Z3D.mat\"", "/nonexistent/Z3D.mat", 0, 0, 0},
      {"node file cut short", Fixture("Z3D.mat"), cut, noEnd,
       "The file \"" + cut +
           "\" looks cut short: its last line is not the footer of a named block.",
       cut, 10, 0, 0},
      {"model file without its end tag", Fixture("Z3D.mat"), Fixture("WPhi3D.mat"), noEnd,
       "List index (6) out of bounds", noEnd, 6, 3, 0},
      {"model file missing", Fixture("Z3D.mat"), Fixture("WPhi3D.mat"), "",
       "Unable to open file \"\"", "", 0, 3, 0},
      {"a read error of the data file", Fixture("Z3D.mat"), Fixture("WPhi3D.mat"),
       Fixture("model3x3.xml"), Unreadable(Fixture("Z3D.mat")), Fixture("Z3D.mat"), 0, 0, 0, 1},
      {"a read error of the node file", Fixture("Z3D.mat"), Fixture("WPhi3D.mat"),
       Fixture("model3x3.xml"), Unreadable(Fixture("WPhi3D.mat")), Fixture("WPhi3D.mat"), 0, 0, 0,
       2},
      {"a read error of the model file", Fixture("Z3D.mat"), Fixture("WPhi3D.mat"),
       Fixture("model3x3.xml"), Unreadable(Fixture("model3x3.xml")), Fixture("model3x3.xml"), 0, 3,
       0, 1},
  };
  for (const auto& c : cases) {
    // Arms the read-failure hook with this case's file and read count.
    FailFileReadForTests(c.file, c.failingRead);
    TOmbrelScene scene;
    scene.GLwMesh.resize(5); // from an earlier load
    try {
      LoadScene(c.data, c.wphi, c.xml, scene);
      ADD_FAILURE() << c.what;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), c.error) << c.what;
      EXPECT_EQ(e.File, c.file) << c.what;
      EXPECT_EQ(e.Line, c.line) << c.what;
    }
    // Every case expects an empty mesh, so the 5 stale entries go even when loading fails.
    EXPECT_EQ(scene.GLPts.size(), c.points) << c.what;
    EXPECT_EQ(scene.GLwMesh.size(), c.mesh) << c.what;
  }
  // Resets the hook with no file and no count, so that it does not reach later tests.
  FailFileReadForTests({}, 0);
}

TEST(LoadScene, SamplesAndNodeRowsOfDifferentMapsDrawNoMesh) {
  // The fixture's node file has nine rows; a model of twelve or of four samples is another map.
  for (const int count : {12, 4}) {
    std::string samples;
    for (int k = 0; k < count; ++k)
      samples += std::to_string(k % 3) + "," + std::to_string(k / 3) + "\n";
    samples += "</LatentSamples>";
    TOmbrelScene scene;
    const std::string xml = ScratchFile("samples.xml", ModelText(samples));
    try {
      LoadScene(Fixture("Z3D.mat"), Fixture("WPhi3D.mat"), xml, scene);
      ADD_FAILURE() << count;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "The model file \"" + xml + "\" has " +
                                           std::to_string(count) +
                                           " latent samples but the manifold file \"" +
                                           Fixture("WPhi3D.mat") + "\" has 9 node rows.");
    }
    EXPECT_EQ(scene.GLPts.size(), 3u) << count;
    EXPECT_EQ(scene.GLPtsW.size(), 9u) << count;
    EXPECT_TRUE(scene.GLwMesh.empty()) << count;
  }
}
