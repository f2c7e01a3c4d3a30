// The molecule image of the map viewer. The form draws the molecule at the size the image is
// shown at, up to its preferred size, so the drawing is painted as it is, never scaled.
#pragma once

#include <QFrame>
#include <QImage>

class TMolImage : public QFrame {
public:
  // The widget's preferred and largest size.
  static constexpr int DrawWidth = 422, DrawHeight = 400;

  explicit TMolImage(QWidget* Parent = nullptr);

  void setImage(const QImage& Image);
  const QImage& image() const { return image_; }

  QSize sizeHint() const override { return {DrawWidth, DrawHeight}; }
  QSize minimumSizeHint() const override { return {DrawWidth / 2, DrawHeight / 2}; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QImage image_;
};
