#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "MoleculeTestUtil.h"
#include "ScratchFolder.h"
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

TEST_F(Rendering, WritesTheDocumentAsSVG) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(422);
  Drawer->SetHeight(400);
  Drawer->DrawMol(Record("", {{0, 0, "N", 3}, {1, 0, "C"}}, {{1, 2, 2}}));
  const pardel::test::TScratchFolder Scratch("molecule_qt_");
  const std::string Path = Scratch.File("page.svg");
  WriteToFile(*Drawer, Path);
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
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

namespace {

// The box of the pixels that pass Test.
template <class F> QRect BoxOf(const QImage& Image, F Test) {
  QRect Box;
  for (int J = 0; J < Image.height(); ++J)
    for (int I = 0; I < Image.width(); ++I)
      if (Test(Image.pixel(I, J))) Box |= QRect(I, J, 1, 1);
  return Box;
}

// A pixel of any colour clearly off white; the strokes of a small unhinted charge are never
// fully dark.
bool IsDark(QRgb P) {
  return qRed(P) + qGreen(P) + qBlue(P) < 3 * 160;
}

// The box of the dark pixels.
QRect InkBox(const QImage& Image) {
  return BoxOf(Image, IsDark);
}

int Spread(QRgb P) {
  return std::max({qRed(P), qGreen(P), qBlue(P)}) - std::min({qRed(P), qGreen(P), qBlue(P)});
}

// Labels are coloured; bonds are black, so their pixels are grey (darker than a faint fringe).
bool IsLabel(QRgb P) {
  return Spread(P) > 40;
}
bool IsBond(QRgb P) {
  return Spread(P) < 16 && std::min({qRed(P), qGreen(P), qBlue(P)}) < 200;
}

QImage PageImage(const TVPage& Page, int Width, int Height) {
  QImage Image(Width, Height, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  RenderPage(Page, Painter, 0.0, 0.0, 1.0, 1.0);
  return Image;
}

// The drawer's page written as an SVG file and drawn back onto an image of the page's size.
QImage SVGImage(const TMol2DVec& Drawer) {
  const pardel::test::TScratchFolder Scratch("molecule_qt_");
  const std::string Path = Scratch.File("page.svg");
  WriteToFile(Drawer, Path);
  QSvgRenderer Svg(QString::fromStdString(Path));
  QImage Image(static_cast<int>(Drawer.GetWidth()), static_cast<int>(Drawer.GetHeight()),
               QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Svg.render(&Painter);
  return Image;
}

} // namespace

// Font sizes are points at 96 dots per inch: a text of 10 points has the ink of a 13-pixel
// font (13.3), one of 6 points that of an 8-pixel font, below and right of the top-left
// corner of its line box.
TEST_F(Rendering, FontSizesArePointsAt96DotsPerInch) {
  const struct { int Points, Pixels; } Cases[] = {{10, 13}, {6, 8}, {20, 27}};
  for (const auto& C : Cases) {
    TVPage Page;
    TVText Text;
    Text.X = 20;
    Text.Y = 20;
    Text.Text = "H";
    Text.FontName = "Sans";
    Text.FontSize = C.Points;
    Page.Add(Text);
    const QRect Ink = InkBox(PageImage(Page, 120, 80));

    QImage Reference(120, 80, QImage::Format_ARGB32);
    Reference.fill(Qt::white);
    QPainter Painter(&Reference);
    QFont Font("Sans");
    Font.setPixelSize(C.Pixels);
    Painter.setFont(Font);
    Painter.drawText(QPointF(20, 20 + QFontMetricsF(Font).ascent()), "H");
    Painter.end();
    const QRect Expected = InkBox(Reference);
    EXPECT_NEAR(Ink.height(), Expected.height(), 1) << C.Points;
    EXPECT_NEAR(Ink.width(), Expected.width(), 1) << C.Points;
    EXPECT_NEAR(Ink.top(), Expected.top(), 1) << C.Points;
    EXPECT_GE(Ink.left(), 20) << C.Points;
  }
}

// A charged oxygen, symbol and "1-" label, has the same ink in the image and in the SVG file.
TEST_F(Rendering, LabelsOfTheSVGFileMatchTheImage) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(120);
  Drawer->SetHeight(80);
  Drawer->DrawMol(Record("", {{0, 0, "O", 5}}, {}));
  QImage Direct(120, 80, QImage::Format_ARGB32);
  WriteToImage(*Drawer, Direct);
  const QRect Ink = InkBox(Direct), SvgInk = InkBox(SVGImage(*Drawer));
  ASSERT_FALSE(Ink.isEmpty());
  EXPECT_NEAR(SvgInk.top(), Ink.top(), 1);
  EXPECT_NEAR(SvgInk.left(), Ink.left(), 1);
  EXPECT_NEAR(SvgInk.bottom(), Ink.bottom(), 1);
  EXPECT_NEAR(SvgInk.right(), Ink.right(), 1);
}

namespace {

QImage DirectImage(const TMol2DVec& Drawer) {
  QImage Image(static_cast<int>(Drawer.GetWidth()), static_cast<int>(Drawer.GetHeight()),
               QImage::Format_ARGB32);
  WriteToImage(Drawer, Image);
  return Image;
}

// The two ways a drawing reaches the user: the window's image and the SVG file.
const struct {
  const char* Name;
  QImage (*Render)(const TMol2DVec&);
} Outputs[] = {{"image", DirectImage}, {"SVG", SVGImage}};

std::unique_ptr<TMol2DVec> Drawn(const TStringList& Record) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(200);
  Drawer->SetHeight(100);
  Drawer->DrawMol(Record);
  return Drawer;
}

double MidX(const QRect& Box) {
  return Box.left() + 0.5 * Box.width();
}
double MidY(const QRect& Box) {
  return Box.top() + 0.5 * Box.height();
}

} // namespace

// The ink of a symbol is centred on its atom point, for an atom alone (at the page centre) and
// for one at the end of a bond (off the pixel grid).
TEST_F(Rendering, LabelsSitOnTheirAtoms) {
  for (const char* Symbol : {"O", "N", "Cl", "Br"})
    for (bool Bonded : {false, true}) {
      const auto Drawer = Bonded ? Drawn(Record("", {{0, 0, Symbol}, {1, 0.37, "C"}}, {{1, 2, 1}}))
                                 : Drawn(Record("", {{0, 0, Symbol}}, {}));
      for (const auto& Output : Outputs) {
        SCOPED_TRACE(std::string(Symbol) + (Bonded ? " bonded, " : " alone, ") + Output.Name);
        const QRect Ink = BoxOf(Output.Render(*Drawer), IsLabel);
        ASSERT_FALSE(Ink.isEmpty());
        EXPECT_NEAR(MidX(Ink), Drawer->Mol.GetX(1), 1.0);
        EXPECT_NEAR(MidY(Ink), Drawer->Mol.GetY(1), 1.0);
      }
    }
}

// The clearing under a symbol covers its whole box: whichever way a bond comes in, no bond
// pixel lies within the ink of a two-letter symbol.
TEST_F(Rendering, BondsStopShortOfTheWholeLabel) {
  for (const char* Symbol : {"Cl", "Br"})
    for (int Degrees : {0, 35, -35, 90, -90, 145, -145, 180}) {
      const double A = Degrees * M_PI / 180;
      const auto Drawer =
          Drawn(Record("", {{0, 0, Symbol}, {std::cos(A), std::sin(A), "C"}}, {{1, 2, 1}}));
      for (const auto& Output : Outputs) {
        SCOPED_TRACE(std::string(Symbol) + " " + std::to_string(Degrees) + " " + Output.Name);
        const QImage Image = Output.Render(*Drawer);
        const QRect Ink = BoxOf(Image, IsLabel);
        ASSERT_FALSE(Ink.isEmpty());
        int Crossing = 0;
        for (int J = Ink.top(); J <= Ink.bottom(); ++J)
          for (int I = Ink.left(); I <= Ink.right(); ++I)
            if (IsBond(Image.pixel(I, J))) ++Crossing;
        EXPECT_EQ(Crossing, 0);
      }
    }
}

// A charge is a small superscript beside its symbol: the symbol keeps the ink it has without
// the charge, and the charge's ink lies right of it, rising above it.
TEST_F(Rendering, ChargesSitBesideTheirSymbols) {
  const struct {
    const char* Symbol;
    int Code;
  } Cases[] = {{"O", 5}, {"N", 3}, {"Cl", 2}};
  for (const auto& C : Cases) {
    const auto Plain = Drawn(Record("", {{0, 0, C.Symbol}}, {}));
    const auto Charged = Drawn(Record("", {{0, 0, C.Symbol, C.Code}}, {}));
    for (const auto& Output : Outputs) {
      SCOPED_TRACE(std::string(C.Symbol) + " " + std::to_string(C.Code) + " " + Output.Name);
      const QImage Without = Output.Render(*Plain), With = Output.Render(*Charged);
      const QRect Symbol = BoxOf(Without, IsLabel);
      ASSERT_FALSE(Symbol.isEmpty());
      int Changed = 0;
      QRect Charge;
      for (int J = 0; J < With.height(); ++J)
        for (int I = 0; I < With.width(); ++I) {
          const QRgb P = With.pixel(I, J), Q = Without.pixel(I, J);
          if (Symbol.contains(I, J) && P != Q) ++Changed;
          if (IsLabel(P) && !IsLabel(Q)) Charge |= QRect(I, J, 1, 1);
        }
      EXPECT_EQ(Changed, 0);
      ASSERT_FALSE(Charge.isEmpty());
      EXPECT_GT(Charge.left(), Symbol.right());
      EXPECT_LT(Charge.top(), Symbol.top());
      EXPECT_LT(MidY(Charge), MidY(Symbol));
    }
  }
}

namespace {

// The page rendered with a white border of Margin all round: ink in the border lies outside
// the page.
QImage WithBorder(const TMol2DVec& Drawer, int Margin) {
  QImage Image(static_cast<int>(Drawer.GetWidth()) + 2 * Margin,
               static_cast<int>(Drawer.GetHeight()) + 2 * Margin, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  RenderPage(Drawer.GetPage(), Painter, Margin, Margin, 1.0, 1.0);
  return Image;
}

} // namespace

// The whole structure lies inside the image, symbols and charges included, at the sizes of the
// map viewer's image in a window of 800 x 600 (383 x 258, and 383 x 232 on a screen of that
// size, below a title bar) and in one of 1366 x 768 (422 x 400); where the plain fit already
// keeps everything inside, the atoms stay where that fit puts them.
TEST_F(Rendering, LabelsStayInsideTheImage) {
  // Charged and two-letter atoms at all four ends, a little wider than high: the fit by the
  // width leaves no room above and below in a wide image.
  const TStringList Cross = Record("cross",
                                   {{-1.0, 0.0, "Br"},
                                    {1.0, 0.0, "N", 3},
                                    {0.0, -0.95, "Cl"},
                                    {0.0, 0.95, "O", 5},
                                    {0.0, 0.0, "C"}},
                                   {{1, 5, 1}, {2, 5, 1}, {3, 5, 1}, {4, 5, 1}});
  // A nitrated chlorophenol of a real set, its Cl the lowest atom.
  const TStringList Phenol = Record("phenol",
                                    {{-1.75, 2.56, "O"},
                                     {-0.87, 3.07, "C"},
                                     {-0.02, 2.54, "C"},
                                     {-0.03, 1.53, "Cl"},
                                     {0.86, 3.05, "C"},
                                     {0.87, 4.06, "C"},
                                     {0.0, 4.57, "C"},
                                     {-0.87, 4.07, "C"},
                                     {-1.75, 4.58, "N", 3},
                                     {-2.63, 4.07, "O"},
                                     {-1.74, 5.59, "O", 5},
                                     {1.75, 4.56, "N", 3},
                                     {1.75, 5.57, "O"},
                                     {2.63, 4.04, "O", 5}},
                                    {{1, 2, 1},
                                     {2, 8, 2},
                                     {2, 3, 1},
                                     {3, 4, 1},
                                     {3, 5, 2},
                                     {5, 6, 1},
                                     {6, 7, 2},
                                     {7, 8, 1},
                                     {8, 9, 1},
                                     {9, 10, 2},
                                     {9, 11, 1},
                                     {6, 12, 1},
                                     {12, 13, 2},
                                     {12, 14, 1}});
  const struct {
    const char* Name;
    const TStringList& Lines;
    double Width, Height;
    bool PlainFit; // the plain fit keeps everything inside
  } Cases[] = {{"cross, 800 x 600", Cross, 383, 258, false},
               {"cross, 1366 x 768", Cross, 422, 400, true},
               {"phenol, 800 x 600", Phenol, 383, 258, true},
               {"phenol, 800 x 600 screen", Phenol, 383, 232, false},
               {"phenol, 1366 x 768", Phenol, 422, 400, true}};
  constexpr int Margin = 30;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMol2DVec Drawer;
    Drawer.SetWidth(C.Width);
    Drawer.SetHeight(C.Height);
    Drawer.DrawMol(C.Lines);
    const QImage Image = WithBorder(Drawer, Margin);
    const QRect Page(Margin, Margin, static_cast<int>(C.Width), static_cast<int>(C.Height));
    int Inside = 0, Outside = 0;
    for (int J = 0; J < Image.height(); ++J)
      for (int I = 0; I < Image.width(); ++I)
        if (Image.pixel(I, J) != qRgb(255, 255, 255)) ++(Page.contains(I, J) ? Inside : Outside);
    EXPECT_GT(Inside, 500);
    EXPECT_EQ(Outside, 0);
    // The plain fit: the wider extent at 70 % of the width, the atoms' mean at the centre.
    TMol2DVec Plain;
    Plain.SetWidth(C.Width);
    Plain.SetHeight(C.Height);
    Plain.SetMolGSDF(C.Lines);
    Plain.MolCenter();
    bool Same = true;
    for (int A = 1; A <= Plain.Mol.ReadPNX(); ++A)
      Same = Same && std::abs(Plain.Mol.GetX(A) - Drawer.Mol.GetX(A)) < 1e-9 &&
             std::abs(Plain.Mol.GetY(A) - Drawer.Mol.GetY(A)) < 1e-9;
    EXPECT_EQ(Same, C.PlainFit);
  }
}

namespace {

const std::string Examples = PARDEL_EXAMPLES;

// The records of an SDF file, each with its "$$$$" line.
std::vector<TStringList> Records(const std::string& Path) {
  TStringList Lines;
  Lines.LoadFromFile(Path);
  std::vector<TStringList> All(1);
  for (int I = 0; I < Lines.Count(); ++I) {
    All.back().Add(Lines[I]);
    if (Lines[I] == "$$$$") All.emplace_back();
  }
  All.pop_back();
  return All;
}

// The drawer's page with each atom's disc, symbol and charge added in turn, as a drawing made
// atom by atom would be: the masks keep their order, and each atom's letters follow its masks.
TVPage AtomByAtom(const TVPage& Page) {
  const std::vector<TVEntity>& E = Page.Entities();
  size_t Letters = E.size(); // where the letters start
  std::vector<size_t> Symbols, Charges;
  for (size_t I = 0; I < E.size(); ++I)
    if (const TVText* T = std::get_if<TVText>(&E[I]); T && T->Part == TVTextPart::tpLetters) {
      Letters = std::min(Letters, I);
      (T->Anchor == TVTextAnchor::taSuperscript ? Charges : Symbols).push_back(I);
    }
  TVPage Turn;
  Turn.Width = Page.Width;
  Turn.Height = Page.Height;
  size_t Atom = 0, Charge = 0;
  for (size_t I = 0; I < Letters; ++I) {
    const TVText* T = std::get_if<TVText>(&E[I]);
    if (T == nullptr || T->Part != TVTextPart::tpBackdrop) {
      Turn.Add(E[I]);
      continue;
    }
    TVText Whole = std::get<TVText>(
        E[T->Anchor == TVTextAnchor::taSuperscript ? Charges[Charge++] : Symbols[Atom++]]);
    Whole.Part = TVTextPart::tpWhole;
    Whole.Follows = Turn.Count() - 1; // a charge's symbol is the text just before it
    Turn.Add(Whole);
  }
  return Turn;
}

// The page that holds only the letters of the text at Index, placed as on Page.
TVPage Alone(const TVPage& Page, size_t Index) {
  TVPage One;
  One.Width = Page.Width;
  One.Height = Page.Height;
  TVText Text = std::get<TVText>(Page.Entities()[Index]);
  if (Text.Anchor == TVTextAnchor::taSuperscript) {
    TVText Symbol = std::get<TVText>(Page.Entities()[Text.Follows]);
    Symbol.Part = TVTextPart::tpBackdrop;
    Symbol.Backdrop.Style = TFPBrushStyle::bsClear; // places the charge, paints nothing
    Text.Follows = One.Add(Symbol);
  }
  Text.Part = TVTextPart::tpLetters;
  One.Add(Text);
  return One;
}

// The dark pixels of Part that are not dark in Whole.
int HiddenInk(const QImage& Part, const QImage& Whole) {
  int Hidden = 0;
  for (int J = 0; J < Part.height(); ++J)
    for (int I = 0; I < Part.width(); ++I)
      if (IsDark(Part.pixel(I, J)) && !IsDark(Whole.pixel(I, J))) ++Hidden;
  return Hidden;
}

// The sizes of the map viewer's image in windows of 800 x 600 and 1366 x 768.
const QSize ImageSizes[] = {{383, 258}, {422, 400}};

std::unique_ptr<TMol2DVec> Drawn(const TStringList& Record, QSize Size) {
  auto Drawer = std::make_unique<TMol2DVec>();
  Drawer->SetWidth(Size.width());
  Drawer->SetHeight(Size.height());
  Drawer->DrawMol(Record);
  return Drawer;
}

} // namespace

// Explicit hydrogens drawn from the x and y of a 3D conformer overlap their neighbours: an N+
// (and its charge), two Br and an O each lie under a hydrogen added after them. Every symbol
// and charge, rendered alone, keeps its dark pixels dark in the whole drawing, where a drawing
// made atom by atom loses some of them under the hydrogen's disc and backdrop.
TEST_F(Rendering, NoAtomHidesTheLabelOfAnother) {
  const std::vector<TStringList> All = Records(PARDEL_FIXTURES "/explicit_h.sdf");
  ASSERT_EQ(All.size(), 3u);
  for (size_t R = 0; R < All.size(); ++R)
    for (const QSize Size : ImageSizes) {
      SCOPED_TRACE(All[R][0] + " at " + std::to_string(Size.width()));
      const auto Drawer = Drawn(All[R], Size);
      const TVPage& Page = Drawer->GetPage();
      const QImage Whole = PageImage(Page, Size.width(), Size.height());
      const QImage Turn = PageImage(AtomByAtom(Page), Size.width(), Size.height());
      int Labels = 0, LostAtomByAtom = 0;
      for (size_t I = 0; I < Page.Count(); ++I) {
        const TVText* Text = std::get_if<TVText>(&Page.Entities()[I]);
        if (Text == nullptr || Text->Part != TVTextPart::tpLetters) continue;
        const QImage Part = PageImage(Alone(Page, I), Size.width(), Size.height());
        ++Labels;
        EXPECT_EQ(HiddenInk(Part, Whole), 0) << Text->Text << " at page index " << I;
        LostAtomByAtom += HiddenInk(Part, Turn);
      }
      EXPECT_GE(Labels, 6);
      EXPECT_GT(LostAtomByAtom, 0);
    }
}

// Where no atom's label touches another's, laying every mask first changes no pixel: real
// records, charged ones among them, draw exactly as atom by atom.
TEST_F(Rendering, LabelsApartDrawAsAtomByAtom) {
  const std::vector<TStringList> All = Records(Examples + "/nci200.sdf");
  ASSERT_EQ(All.size(), 200u);
  // Records 3, 4, 8 and 192 hold a charge; 1 and 122 none.
  for (size_t Record : {1, 3, 4, 8, 122, 192})
    for (const QSize Size : ImageSizes) {
      SCOPED_TRACE("record " + std::to_string(Record) + " at " + std::to_string(Size.width()));
      const auto Drawer = Drawn(All[Record - 1], Size);
      const QImage Image = DirectImage(*Drawer);
      EXPECT_GT(InkBox(Image).width(), 100);
      EXPECT_TRUE(Image == PageImage(AtomByAtom(Drawer->GetPage()), Size.width(), Size.height()));
    }
}
