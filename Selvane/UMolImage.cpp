/*
 * Paints the set image centred and unscaled on white inside the frame, which grows up to its
 * preferred size; setting an image schedules that repaint.
 */
#include "UMolImage.h"

#include <QPainter>

TMolImage::TMolImage(QWidget* Parent) : QFrame(Parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMaximumSize(DrawWidth, DrawHeight);
}

void TMolImage::setImage(const QImage& Image) {
  image_ = Image;
  update();
}

void TMolImage::paintEvent(QPaintEvent* Event) {
  // A null image leaves the area unpainted, and only the frame is drawn.
  if (!image_.isNull()) {
    // The frame is drawn over the image's edge.
    QPainter painter(this);
    QRect target(QPoint(0, 0), image_.size());
    target.moveCenter(rect().center());
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(target, image_);
  }
  QFrame::paintEvent(Event);
}
