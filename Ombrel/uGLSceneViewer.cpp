/*
 * Implements the 3D view's drawing on an OpenGL 3.3 core context with one shader program and three
 * vertex batches: data points, nodes and wire triangles. setScene stores the scene, frames the
 * camera and marks the batches dirty, and the next paintGL uploads all three batches before
 * drawing, so uploads follow new scenes rather than frames. initializeGL creates the program and
 * buffers. releaseGL frees them while a context still exists, whether the context is torn down
 * first or the widget is destroyed first.
 */
#include "uGLSceneViewer.h"

#include <QSurfaceFormat>

using namespace pardel;

namespace {

// The point size comes from a uniform, which takes effect only because initializeGL enables
// GL_PROGRAM_POINT_SIZE.
const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
uniform mat4 uMvp;
uniform float uPointSize;
out vec3 vColor;
void main() {
  gl_Position = uMvp * vec4(aPos, 1.0);
  gl_PointSize = uPointSize;
  vColor = aColor;
}
)";

// Round points keep only the disc inside their square.
const char* FragmentShader = R"(#version 330 core
in vec3 vColor;
uniform bool uRound;
out vec4 fragColor;
void main() {
  if (uRound) {
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    if (dot(c, c) > 1.0) discard;
  }
  fragColor = vec4(vColor, 1.0);
}
)";

QMatrix4x4 ToQMatrix(const TMat4f& M) {
  return QMatrix4x4(M.data()).transposed(); // QMatrix4x4 takes rows, M is column-major
}

} // namespace

GLSceneViewer::GLSceneViewer(QWidget* parent) : QOpenGLWidget(parent) {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  setFormat(format);
  // A press in the view gives it the keyboard focus, so that its key events come to it.
  setFocusPolicy(Qt::StrongFocus);
  // Move events arrive without a pressed button too; the form passes them all to its navigation.
  setMouseTracking(true);
}

GLSceneViewer::~GLSceneViewer() {
  // Frees the GL objects while the context is still alive.
  releaseGL();
  // The base class destroys the context after this part of the object is gone.
  if (context()) disconnect(context(), nullptr, this, nullptr);
}

void GLSceneViewer::releaseGL() {
  // Returns at once before initializeGL has run, or after an earlier release has reset program_,
  // so the destructor's call after aboutToBeDestroyed does nothing.
  if (!program_ || !context()) return;
  // The destroy calls need this widget's context current.
  makeCurrent();
  for (Batch* b : {&points_, &nodes_, &mesh_}) {
    b->vao.destroy();
    b->positions.destroy();
    b->colors.destroy();
  }
  program_.reset();
  doneCurrent();
}

void GLSceneViewer::setScene(TOmbrelScene Scene) {
  scene_ = std::move(Scene);
  std::vector<TVec3f> drawn;
  // Framing sees every drawn position of all three lists, the wire's vertices included.
  for (const auto* list : {&scene_.GLPts, &scene_.GLPtsW, &scene_.GLwMesh})
    for (const T3DPointF& p : *list) drawn.push_back({p[0], p[1], p[2]});
  camera_.FrameScene(drawn, width(), height());
  // The upload waits for paintGL, where the context is current; setScene may be called without it.
  dirty_ = true;
  update();
}

void GLSceneViewer::setPointSize(float Size) {
  pointSize_ = Size;
  update();
}

void GLSceneViewer::setBackground(const QColor& Color) {
  background_ = Color;
  update();
}

void GLSceneViewer::initializeGL() {
  initializeOpenGLFunctions();
  // A direct connection runs releaseGL during the signal itself, while the context still exists.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GLSceneViewer::releaseGL,
          Qt::DirectConnection);
  program_ = std::make_unique<QOpenGLShaderProgram>();
  program_->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader);
  program_->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader);
  program_->link();
  // Each batch has its own VAO and two buffers, created once and reused by every upload.
  for (Batch* b : {&points_, &nodes_, &mesh_}) {
    b->vao.create();
    b->positions.create();
    b->colors.create();
  }
  glEnable(GL_DEPTH_TEST);
  // With LEQUAL, a later draw at equal depth wins, so data points drawn last cover nodes at the
  // same spot.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_PROGRAM_POINT_SIZE);
  dirty_ = true;
}

void GLSceneViewer::uploadBatch(Batch& B, const std::vector<T3DPointF>& Positions,
                                const std::vector<TColorF>& Colors) {
  // The VAO is bound first, so that the enables and attribute pointers below are recorded in it;
  // each pointer refers to the buffer bound at that moment.
  B.vao.bind();
  B.positions.bind();
  // The size is in bytes: 100 points of 3 floats give 1200.
  B.positions.allocate(Positions.data(), static_cast<int>(Positions.size() * sizeof(T3DPointF)));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Colours are used only with exactly one per position. Otherwise attribute 1 is disabled and
  // takes the constant that drawBatch sets. The points and the mesh always pass none.
  if (Colors.size() == Positions.size() && !Colors.empty()) {
    B.colors.bind();
    B.colors.allocate(Colors.data(), static_cast<int>(Colors.size() * sizeof(TColorF)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  } else {
    glDisableVertexAttribArray(1);
  }
  B.vao.release();
  // Counts vertices, not triangles.
  B.count = static_cast<int>(Positions.size());
}

void GLSceneViewer::upload() {
  uploadBatch(points_, scene_.GLPts, {});
  uploadBatch(nodes_, scene_.GLPtsW, scene_.GLPtsWColors);
  uploadBatch(mesh_, scene_.GLwMesh, {});
  dirty_ = false;
}

void GLSceneViewer::drawBatch(Batch& B, GLenum Mode, bool Round, const TColorF& Color) {
  // An empty batch sets no uniforms and draws nothing.
  if (B.count == 0) return;
  program_->setUniformValue("uRound", Round);
  // Used where the batch has no colour array; current attribute state, not part of the VAO.
  program_->setAttributeValue(1, Color[0], Color[1], Color[2]);
  B.vao.bind();
  glDrawArrays(Mode, 0, B.count);
  B.vao.release();
}

void GLSceneViewer::paintGL() {
  if (dirty_) upload();
  glClearColor(background_.redF(), background_.greenF(), background_.blueF(), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  program_->bind();
  // Projection times view, combined once per frame on the CPU.
  const TMat4f mvp = Multiply(camera_.ProjectionMatrix(width(), height()), camera_.ViewMatrix());
  program_->setUniformValue("uMvp", ToQMatrix(mvp));
  // Sizes are in logical pixels: 5 on a display of ratio 2 gives 10 device pixels.
  program_->setUniformValue("uPointSize", pointSize_ * static_cast<float>(devicePixelRatioF()));

  // The wire sits a hair behind the points, so that lines through a node never cross it.
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnable(GL_POLYGON_OFFSET_LINE);
  glPolygonOffset(1, 1);
  drawBatch(mesh_, GL_TRIANGLES, false, WireColor);
  glDisable(GL_POLYGON_OFFSET_LINE);
  // Restores fill mode and the offset state before the points are drawn.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  drawBatch(nodes_, GL_POINTS, false, NodeColor);
  drawBatch(points_, GL_POINTS, true, DataPointColor);
  program_->release();
}
