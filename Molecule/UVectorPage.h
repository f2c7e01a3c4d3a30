// A vector page: an ordered list of entities (paths of straight segments, circles, texts)
// with their pens, brushes and fonts, as plain data. Page coordinates are pixels with y
// growing downwards; the renderer of molecule_qt paints a page in entity order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace pardel {

// Four 16-bit channels.
struct TFPColor {
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0xFFFF;
  bool operator==(const TFPColor&) const = default;
};

inline constexpr TFPColor colBlack{0, 0, 0, 0xFFFF};
inline constexpr TFPColor colWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr TFPColor colRed{0xFFFF, 0, 0, 0xFFFF};
inline constexpr TFPColor colGreen{0, 0xFFFF, 0, 0xFFFF};
inline constexpr TFPColor colBlue{0, 0, 0xFFFF, 0xFFFF};
inline constexpr TFPColor colGrey{0x8000, 0x8000, 0x8000, 0xFFFF};
inline constexpr TFPColor colDkYellow{0x8000, 0x8000, 0, 0xFFFF};
inline constexpr TFPColor colFuchsia{0xFFFF, 0, 0xFFFF, 0xFFFF};
inline constexpr TFPColor colDkGreen{0, 0x8000, 0, 0xFFFF};
inline constexpr TFPColor colMaroon{0x8000, 0, 0, 0xFFFF};
inline constexpr TFPColor colPurple{0x8000, 0, 0x8000, 0xFFFF};
inline constexpr TFPColor colTeal{0, 0x8000, 0x8000, 0xFFFF};

enum class TFPPenStyle {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
  psPattern
};

enum class TFPBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  bsImage,
  bsPattern
};

struct TVPen {
  TFPColor Color = colBlack;
  double Width = 1.0;
  TFPPenStyle Style = TFPPenStyle::psSolid;
};

struct TVBrush {
  TFPColor Color = colBlack;
  TFPBrushStyle Style = TFPBrushStyle::bsClear;
};

struct TVPoint {
  double X = 0.0;
  double Y = 0.0;
};

// A polyline from Points[0]; a path that returns to its start is a closed figure that the
// brush fills.
struct TVPath {
  std::vector<TVPoint> Points;
  TVPen Pen;
  TVBrush Brush;
};

struct TVCircle {
  double CX = 0.0;
  double CY = 0.0;
  double Radius = 0.0;
  TVPen Pen;
  TVBrush Brush;
};

// Where a text's anchor (X, Y) lies. The renderer places the text with the metrics of the font
// it draws with, since only it knows the rendered size. A text's box spans its ink across and
// its capitals' height down (baseline to cap line).
enum class TVTextAnchor {
  taTopLeft,    // the top-left corner of the text's line box
  taCentre,     // the centre of the text's box
  taSuperscript // the text's box starts just right of the box of the text it follows (the
                // page origin when Follows names no earlier text), its middle level with that
                // box's top, and (X, Y) moves it from there
};

// What of a text is painted: its backdrop, then its letters; or only one of the two, so that a
// drawing can lay the backdrops of all its texts under the letters of any of them.
enum class TVTextPart { tpWhole, tpBackdrop, tpLetters };

// FontSize is in points, drawn at 96 dots per inch (10 points are 13.3 pixels). A Backdrop
// other than clear fills the text's box and ink, with a small margin, before the text is
// painted, hiding what lies under the whole text.
struct TVText {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  std::string Text;
  std::string FontName;
  int FontSize = 10;
  TFPColor FontColor = colBlack;
  TVTextAnchor Anchor = TVTextAnchor::taTopLeft;
  TVBrush Backdrop;
  TVTextPart Part = TVTextPart::tpWhole;
  // The page index of the text that a superscript follows.
  size_t Follows = std::numeric_limits<size_t>::max();
};

using TVEntity = std::variant<TVPath, TVCircle, TVText>;

// A path at (X, Y) with the page defaults: solid black pen of width 1, clear brush.
TVPath StartPath(double X, double Y);

enum class TvVectorialFormat { vfSVG };

class TVPage {
public:
  double Width = 0.0;
  double Height = 0.0;

  const std::vector<TVEntity>& Entities() const { return FEntities; }
  size_t Count() const { return FEntities.size(); }
  void Clear() { FEntities.clear(); }
  // Appends an entity and returns its index.
  size_t Add(TVEntity Entity);
  // Moves the centre of the circle at Index; false when Index names no circle.
  bool MoveCircle(size_t Index, double CX, double CY);

private:
  std::vector<TVEntity> FEntities;
};

} // namespace pardel
