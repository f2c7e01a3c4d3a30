#include "USelvaneModel.h"

#include "ufileerror.h"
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

// A multinomial model has no pre-processing: the viewer said that the attribute was missing
// ('"" is an invalid integer'), not that it shows classic maps only.
TEST(MapModel, AMultinomialModelIsRefusedAsSuch) {
  const struct {
    const char* what;
    const char* type;
    std::string error, cause;
  } cases[] = {
      {"multinomial", "MULTINOMIAL",
       "This viewer shows classic maps; the file holds a multinomial map.", ""},
      {"classic without its pre-processing", "BISHOP", "\"\" is an invalid integer",
       "The attribute Preprocess of the element GTM is missing."},
  };
  for (const auto& c : cases) {
    TStringList xml;
    xml.LoadFromFile(PARDEL_FIXTURES "/map/map.xml");
    const std::string attribute = " Preprocess=\"0\"";
    xml[1].erase(xml[1].find(attribute), attribute.size());
    xml[1].replace(xml[1].find("BISHOP"), 6, c.type);
    const std::string name = testing::TempDir() + "multinomial.xml";
    xml.SaveToFile(name);
    try {
      ReadMapModel(name);
      ADD_FAILURE() << c.what;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), c.error) << c.what;
      EXPECT_EQ(e.Cause, c.cause) << c.what;
      EXPECT_EQ(e.Line, 2) << c.what;
      EXPECT_EQ(CarriesError<EMultinomialMap>(e), c.cause.empty()) << c.what;
    }
    std::remove(name.c_str());
  }
}

// A user's comment in the model file was refused ("Invalid type cast"), and a node count one
// below the latent rows showed a map of fewer nodes.
TEST(MapModel, CommentsAreSkippedAndCountsHeldAgainstTheRows) {
  TStringList xml;
  xml.LoadFromFile(PARDEL_FIXTURES "/map/map.xml");
  const std::string name = testing::TempDir() + "annotated.xml";
  TStringList annotated = xml;
  annotated.Lines.insert(annotated.Lines.begin() + 2, "  <!-- the 3 x 3 test map -->");
  annotated.Lines.insert(annotated.Lines.begin() + 14, "<!-- row 2 -->");
  annotated.SaveToFile(name);
  const RMapModel m = ReadMapModel(name);
  EXPECT_EQ(m.K, 9);
  EXPECT_EQ(m.MatX[2][1], 0.0);
  EXPECT_EQ(m.MatX[9][2], 1.0);

  TStringList fewer = xml;
  const size_t k = fewer[9].find("K=\"9\"");
  ASSERT_NE(k, std::string::npos);
  fewer[9].replace(k, 5, "K=\"8\"");
  fewer.SaveToFile(name);
  try {
    ReadMapModel(name);
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "The element LatentSamples holds 9 rows, more than its 8.");
  }
  std::remove(name.c_str());
}
