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
  if (!image_.isNull()) {
    // The frame is drawn over the image's edge, so at the drawing's size nothing is scaled.
    const QRect room = rect();
    // Never enlarged: a drawing shown larger than it was drawn would only blur.
    QSize shown = image_.size();
    if (shown.width() > room.width() || shown.height() > room.height())
      shown.scale(room.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(room.center());
    QPainter painter(this);
    painter.fillRect(room, Qt::white); // the drawing's own background, around a scaled drawing too
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
  }
  QFrame::paintEvent(Event);
}
