#include "UnitMolDrawQt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <cmath>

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

// The text's line box has its top-left corner at the anchor. The point size is converted
// for the device's own resolution, so an image and an SVG file show the same pixel size.
void Paint(QPainter& Painter, const TVText& Text) {
  QFont Font(QString::fromStdString(Text.FontName));
  const double Pixels = std::max(1, Text.FontSize) * PixelsPerPoint;
  Font.setPointSizeF(Pixels * 72.0 / Painter.device()->logicalDpiY());
  Painter.setFont(Font);
  Painter.setPen(ToQColor(Text.FontColor));
  const QFontMetricsF Metrics(Font, Painter.device());
  Painter.drawText(QPointF(Text.X, Text.Y + Metrics.ascent()), QString::fromStdString(Text.Text));
}

} // namespace

void RenderPage(const TVPage& Page, QPainter& Painter, double OffsetX, double OffsetY,
                double ScaleX, double ScaleY) {
  Painter.save();
  Painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  Painter.setTransform(QTransform(ScaleX, 0.0, 0.0, ScaleY, OffsetX, OffsetY), true);
  for (const TVEntity& Entity : Page.Entities())
    std::visit([&Painter](const auto& E) { Paint(Painter, E); }, Entity);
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
