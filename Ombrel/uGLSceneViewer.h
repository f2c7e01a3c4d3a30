// The 3D view: a small scene layer on OpenGL that draws the data items as round points, the
// nodes as square points and the wireframe as lines, seen through an orbiting camera.
// Buffers are uploaded once per new scene, not per frame.
#pragma once

#include "uCamera.h"
#include "uOmbrelScene.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>

#include <memory>

class GLSceneViewer : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core {
  Q_OBJECT

public:
  explicit GLSceneViewer(QWidget* parent = nullptr);
  ~GLSceneViewer() override;

  pardel::TCamera& camera() { return camera_; }
  const pardel::TCamera& camera() const { return camera_; }

  // Replaces every point and vertex, drawn from the next frame on, and frames the new scene:
  // the camera moves across the view to centre it and chooses its field of view so that it
  // fills about half the view's height, and no more than most of its width.
  void setScene(pardel::TOmbrelScene Scene);
  const pardel::TOmbrelScene& scene() const { return scene_; }

  // Size in pixels of both point clouds.
  void setPointSize(float Size);
  float pointSize() const { return pointSize_; }

  void setBackground(const QColor& Color);
  QColor background() const { return background_; }

protected:
  void initializeGL() override;
  void paintGL() override;

private:
  struct Batch {
    QOpenGLVertexArrayObject vao;
    QOpenGLBuffer positions{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colors{QOpenGLBuffer::VertexBuffer};
    int count = 0;
  };

  void upload();
  void uploadBatch(Batch& B, const std::vector<pardel::T3DPointF>& Positions,
                   const std::vector<pardel::TColorF>& Colors);
  void drawBatch(Batch& B, GLenum Mode, bool Round, const pardel::TColorF& Color);
  void releaseGL();

  pardel::TCamera camera_;
  pardel::TOmbrelScene scene_;
  float pointSize_ = 5;
  QColor background_ = Qt::black;
  bool dirty_ = true;

  std::unique_ptr<QOpenGLShaderProgram> program_;
  Batch points_, nodes_, mesh_;
};
