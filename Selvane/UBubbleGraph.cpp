#include "UBubbleGraph.h"

using pardel::RBubble;

QColor ToQColor(pardel::TColor Color) {
  return QColor(pardel::RedOf(Color), pardel::GreenOf(Color), pardel::BlueOf(Color));
}

BubbleGraph::BubbleGraph(QCPAxis* KeyAxis, QCPAxis* ValueAxis, const std::vector<RBubble>* Source)
    : QCPAbstractPlottable(KeyAxis, ValueAxis), source_(Source) {
  setPen(QPen(Qt::black, 0));
}

QCPRange BubbleGraph::getKeyRange(bool& FoundRange, QCP::SignDomain) const {
  QCPRange range;
  FoundRange = false;
  for (const RBubble& b : *source_) {
    const QCPRange r(b.X - std::abs(b.Radius), b.X + std::abs(b.Radius));
    range =
        FoundRange ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
    FoundRange = true;
  }
  return range;
}

QCPRange BubbleGraph::getValueRange(bool& FoundRange, QCP::SignDomain, const QCPRange&) const {
  QCPRange range;
  FoundRange = false;
  for (const RBubble& b : *source_) {
    const QCPRange r(b.Y - std::abs(b.Radius), b.Y + std::abs(b.Radius));
    range =
        FoundRange ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
    FoundRange = true;
  }
  return range;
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
    if (!(b.Radius > 0)) continue; // a radius of 0 (or NaN) shows nothing
    const double cx = keyAxis->coordToPixel(b.X), cy = valueAxis->coordToPixel(b.Y);
    const double rx = std::abs(keyAxis->coordToPixel(b.X + b.Radius) - cx);
    const double ry = std::abs(valueAxis->coordToPixel(b.Y + b.Radius) - cy);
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
  const double r = std::min(Rect.width(), Rect.height()) / 2;
  Painter->drawEllipse(Rect.center(), r, r);
}
