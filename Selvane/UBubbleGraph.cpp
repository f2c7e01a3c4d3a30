/*
 * Draws, as a QCustomPlot plottable, the bubbles of a vector it holds by pointer, so that vector
 * must stay alive while the graph draws. Each bubble is an ellipse at X, Y whose radius, in data
 * units, is turned into pixels on each axis separately. getKeyRange and getValueRange give the
 * plot the span of every bubble with a finite centre, radius included, for rescaling. With
 * pointColours_ set, each bubble takes its own colour; otherwise it takes the graph's brush.
 */
#include "UBubbleGraph.h"

using pardel::RBubble;

QColor ToQColor(pardel::TColor Color) {
  return QColor(pardel::RedOf(Color), pardel::GreenOf(Color), pardel::BlueOf(Color));
}

BubbleGraph::BubbleGraph(QCPAxis* KeyAxis, QCPAxis* ValueAxis, const std::vector<RBubble>* Source)
    : QCPAbstractPlottable(KeyAxis, ValueAxis), source_(Source) {
  setPen(QPen(Qt::black, 0));
}

namespace {

// The range that the bubbles cover along x (OnX) or y, radius included.
QCPRange Extent(const std::vector<RBubble>& Source, bool OnX, bool& FoundRange) {
  QCPRange range;
  FoundRange = false;
  for (const RBubble& b : Source) {
    // A non-finite radius counts as 0 and a negative one by its size: centre 2, radius -1 gives
    // 1..3.
    const double c = OnX ? b.X : b.Y, r = std::isfinite(b.Radius) ? std::abs(b.Radius) : 0.0;
    // FoundRange stays false when no bubble has a finite centre.
    if (!std::isfinite(c)) continue;
    range = FoundRange ? QCPRange(std::min(range.lower, c - r), std::max(range.upper, c + r))
                       : QCPRange(c - r, c + r);
    FoundRange = true;
  }
  return range;
}

} // namespace

QCPRange BubbleGraph::getKeyRange(bool& FoundRange, QCP::SignDomain) const {
  return Extent(*source_, true, FoundRange);
}

QCPRange BubbleGraph::getValueRange(bool& FoundRange, QCP::SignDomain, const QCPRange&) const {
  return Extent(*source_, false, FoundRange);
}

void BubbleGraph::draw(QCPPainter* Painter) {
  QCPAxis* keyAxis = mKeyAxis.data();
  QCPAxis* valueAxis = mValueAxis.data();
  if (!keyAxis || !valueAxis) return;
  const QRectF clip = clipRect();
  applyDefaultAntialiasingHint(Painter);
  Painter->setPen(mPen);
  Painter->setBrush(mBrush);
  for (const RBubble& b : *source_) {
    // The negated test also drops a NaN radius.
    if (!(b.Radius > 0) || !std::isfinite(b.Radius)) continue; // nothing to show
    const double cx = keyAxis->coordToPixel(b.X), cy = valueAxis->coordToPixel(b.Y);
    // The radius is converted on each axis, so unequal axis scales draw an ellipse; abs covers
    // reversed axes.
    const double rx = std::abs(keyAxis->coordToPixel(b.X + b.Radius) - cx);
    const double ry = std::abs(valueAxis->coordToPixel(b.Y + b.Radius) - cy);
    // Bubbles wholly outside the clip rectangle are skipped.
    if (cx + rx < clip.left() || cx - rx > clip.right() || cy + ry < clip.top() ||
        cy - ry > clip.bottom())
      continue;
    if (pointColours_) Painter->setBrush(ToQColor(b.Color));
    Painter->drawEllipse(QPointF(cx, cy), rx, ry);
  }
}

void BubbleGraph::drawLegendIcon(QCPPainter* Painter, const QRectF& Rect) const {
  Painter->setPen(mPen);
  Painter->setBrush(mBrush);
  // The icon is a circle fitting the shorter side of Rect.
  const double r = std::min(Rect.width(), Rect.height()) / 2;
  Painter->drawEllipse(Rect.center(), r, r);
}
