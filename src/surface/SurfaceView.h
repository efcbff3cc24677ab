#pragma once

#include <QElapsedTimer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QTimer>
#include <functional>
#include <optional>

#include "surface/SurfaceCamera.h"
#include "surface/SurfacePick.h"
#include "surface/SurfaceScene.h"

class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

namespace qv {

struct HeightGrid;

// The shaded mesh itself. The heights go to the graphics memory as they are
// stored (a float texture, a texel a sample, column-major as the grid keeps
// them, so no copy is made on the way); the vertex shader builds every vertex
// of the triangle strips from its number, shades it from its neighbours and
// marks those without a measurement, whose triangles the fragment shader
// leaves out. A still view with more samples than pixels first works out, in
// a pass of its own, the height each vertex stands for from every sample of
// its block (see the block shader), so that no sample's part is lost. GLSL
// 3.30 in whatever context Qt opens (llvmpipe: OpenGL 4.5), which Mesa's
// software renderer runs on any machine.
class SurfaceView final : public QOpenGLWidget, protected QOpenGLExtraFunctions {
  Q_OBJECT

 public:
  explicit SurfaceView(const HeightGrid& grid, QWidget* parent = nullptr);
  ~SurfaceView() override;

  // New data: the rows `scene` names replace what was uploaded. With `refit`
  // the camera fits the new box (a new scan or file), else it stays.
  void replace(const SurfaceScene& scene, bool refit);
  // More rows of the same grid (a running scan); the range may have grown.
  void extend(const SurfaceScene& scene);
  // The same rows with another exaggeration.
  void setExaggeration(double exaggeration);

  void fit();
  void top();
  void isometric();

  // Whether the view is moving (a drag, the wheel, a running scan): the mesh
  // is then drawn decimated, and in full detail once it stops.
  void setBusy(bool busy);
  bool moving() const { return busy_ || settle_.isActive(); }

  const SurfaceScene& scene() const { return scene_; }
  const SurfaceCamera& camera() const { return camera_; }
  // The view point (x, y from -1 to 1) under a widget position.
  std::pair<double, double> viewPoint(QPointF pos) const;
  // The time the last frame took to draw, in milliseconds (glFinish included).
  double lastFrameMs() const { return lastFrameMs_; }
  // Every how many samples the last frame took a vertex.
  int lastStep() const { return lastStep_; }
  // The OpenGL renderer and version the view runs on, empty before the first frame.
  QString renderer() const { return renderer_; }

  // The background, where there is no measurement.
  static constexpr QRgb kBackground = 0xff303038u;

 signals:
  // The sample under the pointer, or nothing (off the surface or on a gap).
  void pointed(std::optional<qv::SurfacePoint> point);
  // Shift+click on a measured sample.
  void marked(qv::SurfacePoint point);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Uploads rows [from, to) of the grid into the height texture.
  void uploadRows(int from, int to);
  void sceneChanged();
  // A linked program of the two shaders, or nothing (the reason goes to the
  // renderer's text).
  QOpenGLShaderProgram* shaders(const QByteArray& vertex, const QByteArray& fragment);
  // The height each vertex of a still view at `step` stands for (across x
  // down vertices), into the block texture. It holds until the step or the
  // uploaded rows change: a turn or a pan needs no new one.
  void makeBlocks(int step, int across, int down);
  // A movement starts or goes on: decimated until it has rested a moment.
  void moved();

  const HeightGrid& grid_;
  SurfaceScene scene_;
  SurfaceCamera camera_;
  int uploadedRows_ = 0;
  bool textureSized_ = false;  // the texture has the grid's size
  bool pendingReplace_ = false;
  bool busy_ = false;
  bool navigated_ = false;  // the operator moved the view since the data came
  QTimer settle_;
  QPoint last_;
  Qt::MouseButton dragging_ = Qt::NoButton;
  double lastFrameMs_ = 0;
  int lastStep_ = 1;
  QString renderer_;

  QOpenGLShaderProgram* program_ = nullptr;
  QOpenGLShaderProgram* blockMesh_ = nullptr;     // the mesh from the block heights
  QOpenGLShaderProgram* blockProgram_ = nullptr;  // the block heights
  QOpenGLVertexArrayObject* vao_ = nullptr;
  unsigned heights_ = 0;  // the texture names
  unsigned ramp_ = 0;
  unsigned blocks_ = 0;
  unsigned blockTarget_ = 0;  // the framebuffer that fills the block texture
  int blocksStep_ = 0;        // the step the block texture was made for, 0 for none
};

}  // namespace qv
