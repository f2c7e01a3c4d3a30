// The molecule image of the map viewer: the drawing at its own size, or scaled down to fit when
// the window leaves it less room, so that the whole molecule stays in view.
#pragma once

#include <QFrame>
#include <QImage>

class TMolImage : public QFrame {
public:
  // The size the molecule is drawn at, and the widget's preferred size.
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
