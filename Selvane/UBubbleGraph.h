// A chart series of bubbles whose radius is in axis units, each bubble with its own colour or
// all in the series brush. It draws the points of a list source that the form owns.
#pragma once

#include "USelvaneView.h"

#include <qcustomplot.h>

#include <vector>

class BubbleGraph : public QCPAbstractPlottable {
public:
  // Source must outlive the series; the form changes it and replots.
  BubbleGraph(QCPAxis* KeyAxis, QCPAxis* ValueAxis, const std::vector<pardel::RBubble>* Source);

  // True: the brush of each bubble takes the point's colour; false: the series brush.
  void setPointColours(bool On) { pointColours_ = On; }

  // Hits are found by the form over all series at once, so no bubble grabs the click here.
  double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
  QCPRange getKeyRange(bool& FoundRange, QCP::SignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& FoundRange, QCP::SignDomain = QCP::sdBoth,
                         const QCPRange& = QCPRange()) const override;

protected:
  void draw(QCPPainter* Painter) override;
  void drawLegendIcon(QCPPainter* Painter, const QRectF& Rect) const override;

private:
  const std::vector<pardel::RBubble>* source_;
  bool pointColours_ = true;
};

// The window colour $BBGGRR as a Qt colour; the molecule page's ToQColor takes its 16-bit colour.
QColor ToQColor(pardel::TColor Color);
