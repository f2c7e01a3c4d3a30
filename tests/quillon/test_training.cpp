// A small map trained end to end, written to its model file, read back and used to project.
#include "UGTMXML.h"
#include "UcGTM.h"
#include "quillon_test_util.h"
#include "urandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pardel;

TEST(ClassicTraining, TrainWriteReadAndProject) {
  TTempDir dir;
  SetRandSeed(0);
  TcGTM model;
  model.Preprocess = 1;
  model.ReadMols(Fixture("small.svm"), 0, -1);
  model.Init1(36, 9, -1, -1);
  model.Expectation();
  // The likelihood before any M-step heads the list, so after the loop it holds eleven values for
  // ten iterations.
  std::vector<double> ll = {model.LogLikelyhood()};
  for (int i = 0; i < 10; ++i) {
    model.Maximization();
    model.Expectation();
    ll.push_back(model.LogLikelyhood());
  }
  EXPECT_EQ(model.nIter, 10);
  // Each iteration's likelihood may drop by at most a relative 1e-9 from the one before, a margin
  // for rounding only.
  for (size_t i = 1; i < ll.size(); ++i)
    EXPECT_GE(ll[i], ll[i - 1] - 1e-9 * std::fabs(ll[i - 1])) << "iteration " << i;
  EXPECT_GT(ll.back(), ll.front());
  model.TGTMBase::Project();
  const TMatrix trained = model.Proj;

  const std::string file = dir.File("map.xml");
  WriteModelFile(model, file);
  TcGTM loaded;
  TGTMXML().ReadGTMModel(loaded, file);
  loaded.ModelLoaded = true;
  EXPECT_EQ(loaded.K, 36);
  EXPECT_EQ(loaded.M, 9);
  EXPECT_EQ(loaded.D, model.D);
  TMatrix rows;
  int n = 0;
  // The rows go into a matrix of their own, and Init(n) then sizes the loaded model for n rows
  // before it projects them.
  loaded.ReadMols(Fixture("small.svm"), rows, n, 0, -1);
  ASSERT_EQ(n, model.N);
  loaded.Init(n);
  loaded.Project(rows, n);
  // Only the first two projection columns are compared with the trained map's.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(loaded.Proj[i][j], trained[i][j], 1e-5) << "row " << i;
  EXPECT_NEAR(loaded.LogLikelyhood(), ll.back(), 1e-3 * std::fabs(ll.back()));

  TMemoryFiles files;
  // The outputs are written to memory, and each of the five files named below must come out
  // non-empty.
  WriteGTMMat(loaded, "map.xml", true, false, files.Place(), "projection");
  for (const char* name :
       {"mapR.svm", "mapPrj.mat", "mapWPhi.mat", "mapPC123.mat", "mapWPhi3D.mat"})
    EXPECT_FALSE(files.Bytes(name).empty()) << name;
}
