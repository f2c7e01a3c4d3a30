#include "USelvaneModel.h"

#include "ustrlist.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace pardel;

TEST(MapModel, FieldsAsRead) {
  const RMapModel m = ReadMapModel(PARDEL_FIXTURES "/map/map.xml");
  EXPECT_EQ(m.D, 2);
  EXPECT_EQ(m.K, 9);
  EXPECT_EQ(m.M, 4);
  EXPECT_EQ(m.Sigma, 0.5);
  ASSERT_EQ(m.MatX.High(), 9);
  EXPECT_EQ(m.MatX[1][1], -1.0);
  EXPECT_EQ(m.MatX[9][2], 1.0);
  ASSERT_EQ(m.MatM.High(), 4);
  EXPECT_EQ(m.MatM[2][1], 0.5);
  EXPECT_EQ(m.MatM[2][2], -0.5);
}

TEST(MapModel, AMultinomialModelIsRefused) {
  TStringList xml;
  xml.LoadFromFile(PARDEL_FIXTURES "/map/map.xml");
  const std::string attribute = " Preprocess=\"0\"";
  xml[1].erase(xml[1].find(attribute), attribute.size());
  const std::string name = testing::TempDir() + "multinomial.xml";
  xml.SaveToFile(name);
  try {
    ReadMapModel(name);
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "\"\" is an invalid integer");
  }
  std::remove(name.c_str());
}
