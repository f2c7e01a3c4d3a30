#include "UnitMolDrawQt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <cmath>
#include <type_traits>
#include <vector>

#include "ustrlist.h"

namespace pardel {

namespace {

// A page colour (16-bit channels, alpha); the chart's ToQColor takes $BBGGRR, a type of its own.
QColor ToQColor(TFPColor C) {
  return QColor::fromRgba64(C.Red, C.Green, C.Blue, C.Alpha);
}

Qt::PenStyle ToQt(TFPPenStyle Style) {
  switch (Style) {
  case TFPPenStyle::psDash:
    return Qt::DashLine;
  case TFPPenStyle::psDot:
    return Qt::DotLine;
  case TFPPenStyle::psDashDot:
    return Qt::DashDotLine;
  case TFPPenStyle::psDashDotDot:
    return Qt::DashDotDotLine;
  case TFPPenStyle::psClear:
    return Qt::NoPen;
  default:
    return Qt::SolidLine;
  }
}

Qt::BrushStyle ToQt(TFPBrushStyle Style) {
  switch (Style) {
  case TFPBrushStyle::bsClear:
    return Qt::NoBrush;
  case TFPBrushStyle::bsHorizontal:
    return Qt::HorPattern;
  case TFPBrushStyle::bsVertical:
    return Qt::VerPattern;
  case TFPBrushStyle::bsFDiagonal:
    return Qt::FDiagPattern;
  case TFPBrushStyle::bsBDiagonal:
    return Qt::BDiagPattern;
  case TFPBrushStyle::bsCross:
    return Qt::CrossPattern;
  case TFPBrushStyle::bsDiagCross:
    return Qt::DiagCrossPattern;
  default:
    return Qt::SolidPattern;
  }
}

void SetPenAndBrush(QPainter& Painter, const TVPen& Pen, const TVBrush& Brush) {
  Painter.setPen(
      QPen(QBrush(ToQColor(Pen.Color)), Pen.Width, ToQt(Pen.Style), Qt::FlatCap, Qt::MiterJoin));
  Painter.setBrush(QBrush(ToQColor(Brush.Color), ToQt(Brush.Style)));
}

void Paint(QPainter& Painter, const TVPath& Path) {
  if (Path.Points.empty()) return;
  QPainterPath Q(QPointF(Path.Points[0].X, Path.Points[0].Y));
  for (size_t I = 1; I < Path.Points.size(); ++I) Q.lineTo(Path.Points[I].X, Path.Points[I].Y);
  SetPenAndBrush(Painter, Path.Pen, Path.Brush);
  Painter.drawPath(Q);
}

void Paint(QPainter& Painter, const TVCircle& Circle) {
  SetPenAndBrush(Painter, Circle.Pen, Circle.Brush);
  Painter.drawEllipse(QPointF(Circle.CX, Circle.CY), Circle.Radius, Circle.Radius);
}

// Page pixels per font point: the page's font sizes are points, seen at 96 dots per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;

// The clear border that a backdrop leaves round a text's ink, so that bond ends stop short of
// the letters; a superscript keeps two of them from the text it follows, so that its backdrop
// never covers that text's ink.
constexpr double BackdropMargin = 1.5;

// The point size is converted for the device's own resolution, so an image and an SVG file
// show the same pixel size. Glyphs are not hinted: hinting snaps them to the image's pixels
// (and rounds the metrics that place them) but not when an SVG file is drawn, so the two
// would differ by a pixel.
QFont PageFont(const TVText& Text, const QPainter& Painter) {
  QFont Font(QString::fromStdString(Text.FontName));
  const double Pixels = std::max(1, Text.FontSize) * PixelsPerPoint;
  Font.setPointSizeF(Pixels * 72.0 / Painter.device()->logicalDpiY());
  Font.setHintingPreference(QFont::PreferNoHinting);
  return Font;
}

// The baseline's left end of a text whose box, relative to that point, is Box.
QPointF Origin(const TVText& Text, const QFontMetricsF& Metrics, const QRectF& Box,
               const QRectF& Before) {
  switch (Text.Anchor) {
  case TVTextAnchor::taCentre:
    return QPointF(Text.X, Text.Y) - Box.center();
  case TVTextAnchor::taSuperscript:
    return QPointF(Before.right() + 2.0 * BackdropMargin + Text.X - Box.left(),
                   Before.top() + Text.Y - Box.center().y());
  default:
    return QPointF(Text.X, Text.Y + Metrics.ascent());
  }
}

// Paints the text's part (its backdrop, its letters or both) and returns its box on the page,
// which places a superscript that follows it.
QRectF Paint(QPainter& Painter, const TVText& Text, const QRectF& Before) {
  const QString S = QString::fromStdString(Text.Text);
  const QFont Font = PageFont(Text, Painter);
  const QFontMetricsF Metrics(Font, Painter.device());
  const QRectF Ink = Metrics.tightBoundingRect(S);
  const QRectF Box(Ink.left(), -Metrics.capHeight(), Ink.width(), Metrics.capHeight());
  const QPointF At = Origin(Text, Metrics, Box, Before);
  if (Text.Part != TVTextPart::tpLetters && Text.Backdrop.Style != TFPBrushStyle::bsClear) {
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QBrush(ToQColor(Text.Backdrop.Color), ToQt(Text.Backdrop.Style)));
    const double M = BackdropMargin;
    Painter.drawRect(Box.united(Ink).translated(At).adjusted(-M, -M, M, M));
  }
  if (Text.Part != TVTextPart::tpBackdrop) {
    Painter.setFont(Font);
    Painter.setPen(ToQColor(Text.FontColor));
    Painter.drawText(At, S);
  }
  return Box.translated(At);
}

} // namespace

void RenderPage(const TVPage& Page, QPainter& Painter, double OffsetX, double OffsetY,
                double ScaleX, double ScaleY) {
  Painter.save();
  Painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  Painter.setTransform(QTransform(ScaleX, 0.0, 0.0, ScaleY, OffsetX, OffsetY), true);
  // The box of every text painted so far, by page index; an empty box elsewhere.
  std::vector<QRectF> Boxes(Page.Count());
  for (size_t I = 0; I < Page.Count(); ++I)
    std::visit(
        [&](const auto& E) {
          if constexpr (std::is_same_v<std::decay_t<decltype(E)>, TVText>)
            Boxes[I] = Paint(Painter, E, E.Follows < I ? Boxes[E.Follows] : QRectF());
          else
            Paint(Painter, E);
        },
        Page.Entities()[I]);
  Painter.restore();
}

void WriteToImage(const TMol2DVec& Drawer, QImage& Image) {
  QPainter Painter(&Image);
  Painter.fillRect(QRect(0, 0, Image.width(), Image.height()), Qt::white);
  RenderPage(Drawer.GetPage(), Painter, 0.0, 0.0, 1.0, 1.0);
}

void WriteToFile(const TMol2DVec& Drawer, const std::string& FileName) {
  const TVPage& Page = Drawer.GetPage();
  QSvgGenerator Svg;
  Svg.setFileName(QString::fromStdString(FileName));
  Svg.setSize(
      QSize(static_cast<int>(std::ceil(Page.Width)), static_cast<int>(std::ceil(Page.Height))));
  Svg.setViewBox(QRectF(0.0, 0.0, Page.Width, Page.Height));
  QPainter Painter;
  if (!Painter.begin(&Svg)) throw OpenFileError(FileName);
  RenderPage(Page, Painter, 0.0, 0.0, 1.0, 1.0);
  if (!Painter.end()) throw OpenFileError(FileName);
}

} // namespace pardel
