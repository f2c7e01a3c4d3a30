#include "UcGTM.h"
#include "quillon_test_util.h"
#include "unitprocsteps.h"
#include "usysutils.h"

#include <gtest/gtest.h>

using namespace pardel;

// A system that overcommits lets a map larger than the machine be allocated and ends the program
// later, so the set-up compares the map's size with the physical memory first.
TEST(SettingUp, AMapLargerThanThePhysicalMemoryIsRefusedBeforeItsSetUp) {
  TRGtmOptions options;
  options.SampleCount = 400;
  options.TraitCount = 36;
  const double bytes = ClassicMapBytes(400, 36, 5, 60, true);
  const struct {
    double memory; // 0: the machine's
    std::string message;
  } cases[] = {
      {bytes - 1,
       "ERROR: not enough memory for a map of 400 nodes and 36 basis functions (about 0.00083 GB)"},
      {bytes, "no error"},
      {0, "no error"},
  };
  for (const auto& c : cases) {
    SetPhysicalMemoryForTests(c.memory);
    TcGTM model;
    model.ReadMols(Fixture("small.svm"), 0, -1);
    ASSERT_EQ(model.D, 5);
    ASSERT_EQ(model.N, 60);
    EXPECT_EQ(MessageOf<EGTMError>([&] { SetUpClassicTraining(model, options); }), c.message)
        << c.memory;
    EXPECT_EQ(model.Phi.Empty(), c.message != "no error") << c.memory;
  }
  SetPhysicalMemoryForTests(0);
}
