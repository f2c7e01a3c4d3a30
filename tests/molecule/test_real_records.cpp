#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "UnitMoleculeGraphic.h"

using namespace pardel;

namespace {

// The records of an SDF file, each ending with its "$$$$" line.
std::vector<TStringList> SplitRecords(const TStringList& File) {
  std::vector<TStringList> Records(1);
  for (const std::string& Line : File.Lines) {
    Records.back().Add(Line);
    if (Line.starts_with("$$$$")) Records.emplace_back();
  }
  if (Records.back().Count() == 0) Records.pop_back();
  return Records;
}

} // namespace

// Every record of a real file reads with both readers, with the counts of its counts line.
TEST(RealRecords, EveryRecordOfTheNCISampleReads) {
  const std::string Path = PARDEL_NCI_SDF;
  ASSERT_TRUE(!Path.empty() && std::filesystem::exists(Path))
      << "first_200.props.sdf of rdkit-data is missing: run scripts/install-deps.sh";
  TStringList File;
  File.LoadFromFile(Path);
  const std::vector<TStringList> Records = SplitRecords(File);
  ASSERT_EQ(Records.size(), 200u);
  auto Graphic = std::make_unique<TMoleculeGraphic>();
  auto Base = std::make_unique<TMoleculeBase>();
  int Charged = 0;
  for (size_t R = 0; R < Records.size(); ++R) {
    const TStringList& Lines = Records[R];
    const int Atoms = std::stoi(Lines[3].substr(0, 3));
    const int Bonds = std::stoi(Lines[3].substr(3, 3));
    ASSERT_NO_THROW(Graphic->LoadSDF(Lines)) << "record " << R + 1;
    ASSERT_NO_THROW(Base->LoadSDF(Lines)) << "record " << R + 1;
    for (const TMoleculeBase* Mol : {static_cast<TMoleculeBase*>(Graphic.get()), Base.get()}) {
      EXPECT_EQ(Mol->ReadPNX(), Atoms) << "record " << R + 1;
      EXPECT_EQ(Mol->ReadPM(), 2 * Bonds) << "record " << R + 1;
    }
    for (int X = 1; X <= Atoms; ++X) Charged += Graphic->GetI(X)[0] != 0 ? 1 : 0;
  }
  EXPECT_GT(Charged, 0); // the file's charges stand on "M  CHG" lines
}
