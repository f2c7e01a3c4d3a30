#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "MoleculeTestUtil.h"
#include "UnitMolDrawQt.h"

using namespace pardel;
using namespace pardel::test;

namespace {

class Rendering : public testing::Test {
protected:
  static void SetUpTestSuite() {
    static int Argc = 1;
    static char Name[] = "test_molecule_qt";
    static char* Argv[] = {Name, nullptr};
    if (QGuiApplication::instance() == nullptr) App = new QGuiApplication(Argc, Argv);
  }
  static void TearDownTestSuite() {
    delete App;
    App = nullptr;
  }
  static inline QGuiApplication* App = nullptr;
};

bool IsInk(QRgb P) {
  return qRed(P) < 128 && qGreen(P) < 128 && qBlue(P) < 128;
}

// Dark pixels in the square of half side R around (X, Y).
int InkNear(const QImage& Image, int X, int Y, int R) {
  int Count = 0;
  for (int J = Y - R; J <= Y + R; ++J)
    for (int I = X - R; I <= X + R; ++I)
      if (Image.valid(I, J) && IsInk(Image.pixel(I, J))) ++Count;
  return Count;
}

} // namespace

// A horizontal chain of three carbons: ink along the bond axis, none above or below it,
// and the whole image white before drawing.
TEST_F(Rendering, InkLiesOnTheBonds) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(200);
  Drawer->SetHeight(100);
  Drawer->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "C"}, {2, 0, "C"}}, {{1, 2, 1}, {2, 3, 1}}));
  QImage Image(200, 100, QImage::Format_ARGB32);
  Image.fill(Qt::black);
  WriteToImage(*Drawer, Image);
  // The chain spans 70 % of the width about the centre: x 30..170 at y 50.
  for (int X = 35; X <= 165; X += 10) EXPECT_GT(InkNear(Image, X, 50, 1), 0) << X;
  EXPECT_EQ(InkNear(Image, 100, 20, 10), 0);
  EXPECT_EQ(InkNear(Image, 100, 80, 10), 0);
  EXPECT_EQ(InkNear(Image, 10, 50, 5), 0);
  EXPECT_EQ(InkNear(Image, 190, 50, 5), 0);
}

// A label masks the bond under its atom with a white disc and writes its symbol there.
TEST_F(Rendering, LabelsSitOnTheirAtoms) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(200);
  Drawer->SetHeight(100);
  Drawer->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "O"}}, {{1, 2, 1}}));
  const TVText& Symbol = std::get<TVText>(Drawer->GetPage().Entities().back());
  QImage Image(200, 100, QImage::Format_ARGB32);
  WriteToImage(*Drawer, Image);
  int Red = 0;
  const int X = static_cast<int>(Symbol.X + 5), Y = static_cast<int>(Symbol.Y + 5);
  for (int J = Y - 6; J <= Y + 6; ++J)
    for (int I = X - 6; I <= X + 6; ++I) {
      const QRgb P = Image.pixel(I, J);
      if (qRed(P) > 150 && qGreen(P) < 100 && qBlue(P) < 100) ++Red;
    }
  EXPECT_GT(Red, 5);
}

TEST_F(Rendering, WritesTheDocumentAsSVG) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(422);
  Drawer->SetHeight(400);
  Drawer->DrawMol(Record("", {{0, 0, "N", 3}, {1, 0, "C"}}, {{1, 2, 2}}));
  const std::filesystem::path Path =
      std::filesystem::temp_directory_path() / "test_molecule_qt_page.svg";
  WriteToFile(*Drawer, Path.string());
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  std::filesystem::remove(Path);
  EXPECT_NE(Text.str().find("<svg"), std::string::npos);
  EXPECT_NE(Text.str().find("viewBox=\"0 0 422 400\""), std::string::npos);
  EXPECT_NE(Text.str().find(">N<"), std::string::npos);

  const std::string Bad = "/nonexistent-folder/page.svg";
  try {
    WriteToFile(*Drawer, Bad);
    FAIL();
  } catch (const EFOpenError& E) {
    EXPECT_EQ(std::string(E.what()), "Unable to open file \"" + Bad + "\"");
  }
}
