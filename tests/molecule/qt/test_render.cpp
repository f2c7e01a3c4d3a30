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
#include <map>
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
  std::vector<size_t> Symbols;
  std::map<size_t, size_t> ChargeOf; // the charge's index by its symbol's
  for (size_t I = 0; I < E.size(); ++I)
    if (const TVText* T = std::get_if<TVText>(&E[I]); T && T->Part == TVTextPart::tpLetters) {
      Letters = std::min(Letters, I);
      if (T->Anchor == TVTextAnchor::taSuperscript)
        ChargeOf[T->Follows] = I;
      else
        Symbols.push_back(I);
    }
  TVPage Turn;
  Turn.Width = Page.Width;
  Turn.Height = Page.Height;
  size_t Atom = 0;
  for (size_t I = 0; I < Letters; ++I) {
    const TVText* T = std::get_if<TVText>(&E[I]);
    if (T == nullptr || T->Part != TVTextPart::tpBackdrop) {
      Turn.Add(E[I]);
      continue;
    }
    const size_t SymbolIndex = Symbols[Atom++];
    TVText Whole = std::get<TVText>(E[SymbolIndex]);
    Whole.Part = TVTextPart::tpWhole;
    const size_t Symbol = Turn.Add(Whole);
    if (const auto C = ChargeOf.find(SymbolIndex); C != ChargeOf.end()) {
      TVText Charge = std::get<TVText>(E[C->second]);
      Charge.Follows = Symbol;
      Turn.Add(Charge);
    }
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
// The dark pixels of Part that are not dark in Whole, within Box (the whole image by default).
int HiddenInk(const QImage& Part, const QImage& Whole, QRect Box = QRect()) {
  Box = Box.isNull() ? Part.rect() : Box.intersected(Part.rect());
  int Hidden = 0;
  for (int J = Box.top(); J <= Box.bottom(); ++J)
    for (int I = Box.left(); I <= Box.right(); ++I)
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
  // Records 3, 4, 8, 122 and 192 hold a charge; 1 none.
  for (size_t Record : {1, 3, 4, 8, 122, 192})
    for (const QSize Size : ImageSizes) {
      SCOPED_TRACE("record " + std::to_string(Record) + " at " + std::to_string(Size.width()));
      const auto Drawer = Drawn(All[Record - 1], Size);
      const QImage Image = DirectImage(*Drawer);
      EXPECT_GT(InkBox(Image).width(), 100);
      EXPECT_TRUE(Image == PageImage(AtomByAtom(Drawer->GetPage()), Size.width(), Size.height()));
    }
}

namespace {

// FNV-1a over the image's pixels, row by row.
uint64_t PixelDigest(const QImage& Image) {
  uint64_t Hash = 0xcbf29ce484222325ULL;
  for (int J = 0; J < Image.height(); ++J)
    for (int I = 0; I < Image.width(); ++I) {
      const QRgb P = Image.pixel(I, J);
      for (int Shift = 0; Shift < 32; Shift += 8) {
        Hash ^= (P >> Shift) & 0xFF;
        Hash *= 0x100000001b3ULL;
      }
    }
  return Hash;
}

} // namespace

// Records without a charge keep their pixels exactly, whatever changes in how charges are
// drawn: hetero atoms, two-letter symbols, double and triple bonds, labels that touch.
TEST_F(Rendering, UnchargedRecordsKeepTheirPixels) {
  const std::vector<TStringList> All = Records(Examples + "/nci200.sdf");
  const std::vector<TStringList> Touching = Records(PARDEL_FIXTURES "/explicit_h.sdf");
  const struct {
    const char* Name;
    const TStringList& Lines;
    uint64_t Digest[2]; // at the two image sizes
  } Cases[] = {
      {"nci200 record 1", All[0], {15849974274965780411uLL, 13905138391126154376uLL}},
      {"nci200 record 2", All[1], {6935171089097987976uLL, 14873149155817930611uLL}},
      {"nci200 record 6", All[5], {3812800118003611755uLL, 17425519421964321064uLL}},
      {"nci200 record 38", All[37], {11935834468706941246uLL, 16475412724332343963uLL}},
      {"nci200 record 55", All[54], {11501636304299871017uLL, 10481048403277207518uLL}},
      {"nci200 record 126", All[125], {130689640805369439uLL, 1088560849348768968uLL}},
      {"nci200 record 199", All[198], {10284741011341421470uLL, 14418230278327646156uLL}},
      {"dibromoethane with hydrogens",
       Touching[1],
       {6210250098687032673uLL, 9040818665292841332uLL}},
  };
  for (const auto& C : Cases)
    for (int S = 0; S < 2; ++S) {
      const auto Drawer = Drawn(C.Lines, ImageSizes[S]);
      EXPECT_EQ(PixelDigest(DirectImage(*Drawer)), C.Digest[S])
          << C.Name << " at " << ImageSizes[S].width();
    }
}

namespace {

int InkPixels(const QImage& Image, const QRect& Box) {
  int Ink = 0;
  for (int J = Box.top(); J <= Box.bottom(); ++J)
    for (int I = Box.left(); I <= Box.right(); ++I)
      if (Image.valid(I, J) && IsDark(Image.pixel(I, J))) ++Ink;
  return Ink;
}

double DistanceToSegment(double X, double Y, double X1, double Y1, double X2, double Y2) {
  const double DX = X2 - X1, DY = Y2 - Y1, L2 = DX * DX + DY * DY;
  const double T = L2 > 0 ? std::clamp(((X - X1) * DX + (Y - Y1) * DY) / L2, 0.0, 1.0) : 0.0;
  return std::hypot(X - (X1 + T * DX), Y - (Y1 + T * DY));
}

// The page of one bond as the drawer made it: its lines (every path that lies along it, side
// lines and wedges included), then the masks of its own two atoms, their discs and the backdrops
// of their symbols.
TVPage OneBond(const TMol2DVec& Drawer, const RBond& Bond) {
  const double X1 = Drawer.Mol.GetX(Bond.AtomA), Y1 = Drawer.Mol.GetY(Bond.AtomA);
  const double X2 = Drawer.Mol.GetX(Bond.AtomB), Y2 = Drawer.Mol.GetY(Bond.AtomB);
  const double Reach = std::max({Drawer.DoubleGap, Drawer.TripleGap, Drawer.AromaticGap}) + 0.01;
  const auto AtAnAtom = [&](double X, double Y) {
    return (X == X1 && Y == Y1) || (X == X2 && Y == Y2);
  };
  TVPage One;
  One.Width = Drawer.GetWidth();
  One.Height = Drawer.GetHeight();
  std::vector<TVEntity> Masks;
  for (const TVEntity& E : Drawer.GetPage().Entities()) {
    if (const TVPath* P = std::get_if<TVPath>(&E)) {
      bool Along = true;
      for (const TVPoint& Q : P->Points)
        Along = Along && DistanceToSegment(Q.X, Q.Y, X1, Y1, X2, Y2) <= Reach;
      if (Along) One.Add(E);
    } else if (const TVCircle* C = std::get_if<TVCircle>(&E); C && AtAnAtom(C->CX, C->CY)) {
      Masks.push_back(E);
    } else if (const TVText* T = std::get_if<TVText>(&E); T && T->Part == TVTextPart::tpBackdrop &&
                                                          T->Anchor == TVTextAnchor::taCentre &&
                                                          AtAnAtom(T->X, T->Y)) {
      Masks.push_back(E);
    }
  }
  for (const TVEntity& E : Masks) One.Add(E);
  return One;
}

} // namespace

// A charge hides no bond: in a nitro group of a 3D record (the "+" of the N beside its N=O
// bond) and in a copper complex (an O-Cu bond between the "+" of the O and the Cu), every bond
// keeps its ink wherever its own two atoms do not mask it. Drawn with a backdrop, the charge cut
// the N=O bond into dashes and hid the O-Cu bond whole.
TEST_F(Rendering, ChargesHideNoBond) {
  const std::vector<TStringList> All = Records(Examples + "/nci200.sdf");
  const std::vector<TStringList> Nitro = Records(PARDEL_FIXTURES "/nitro_3d.sdf");
  ASSERT_EQ(Nitro.size(), 1u);
  const struct {
    const char* Name;
    const TStringList& Lines;
  } Cases[] = {{"nitrobenzene, 3D", Nitro[0]}, {"nci200 record 78, a copper complex", All[77]}};
  for (const auto& C : Cases)
    for (const QSize Size : ImageSizes) {
      SCOPED_TRACE(std::string(C.Name) + " at " + std::to_string(Size.width()));
      const auto Drawer = Drawn(C.Lines, Size);
      const QImage Whole = DirectImage(*Drawer);
      std::vector<const RBond*> Bonds;
      for (ArcNum K = 1; K <= Drawer->Mol.ReadPM(); ++K)
        if (const RBond* B = Drawer->Mol.GetBond(K).get();
            B && std::find(Bonds.begin(), Bonds.end(), B) == Bonds.end())
          Bonds.push_back(B);
      ASSERT_GE(Bonds.size(), 9u);
      for (const RBond* B : Bonds) {
        const QImage Own = PageImage(OneBond(*Drawer, *B), Size.width(), Size.height());
        const QPointF A(Drawer->Mol.GetX(B->AtomA), Drawer->Mol.GetY(B->AtomA));
        const QPointF Z(Drawer->Mol.GetX(B->AtomB), Drawer->Mol.GetY(B->AtomB));
        const QRect Around = QRectF(A, Z).normalized().adjusted(-6, -6, 6, 6).toAlignedRect();
        EXPECT_GT(InkPixels(Own, Around), 5); // the bond has ink of its own to keep
        EXPECT_EQ(HiddenInk(Own, Whole, Around), 0)
            << "bond " << B->AtomA << "-" << B->AtomB << " (" << Drawer->Mol.GetAtom(B->AtomA)->S
            << "-" << Drawer->Mol.GetAtom(B->AtomB)->S << ")";
      }
    }
}
