#include "surface/SurfaceView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QWheelEvent>
#include <array>
#include <cmath>

#include "data/HeightGrid.h"
#include "surface/SurfaceColours.h"

namespace qv {
namespace {

// What the mesh and the block shader share: which sample a vertex stands on.
const char* const kVertexSamples = R"(
uniform ivec2 size;  // columns, rows drawn
uniform ivec2 last;  // the last vertex along a row, along a column
uniform int step;
// Along a direction of n samples, vertex v stands on every step-th sample,
// the last one on the grid's edge.
int sampleAt(int v, int n) { return min(v * step, n - 1); }
)";

// A vertex a number: strip k of the instance's two rows, even numbers on the
// lower row; vertex (i, j) stands on sample (i * step, j * step), the last
// ones on the grid's edge. Its height is that sample's or, built with
// FROM_BLOCKS (a still view with step over 1), the height the block shader
// worked out for it. Its normal comes from the neighbouring vertices.
const char* const kVertexShader = R"(
uniform sampler2D heights;  // texel (row, col)
uniform sampler2D blocks;   // texel (j, i): a vertex's block height
uniform mat4 matrix;
uniform vec2 res;           // inches between columns, rows
uniform float zmin;
uniform float zrange;
uniform float exaggeration;
uniform vec3 light;
out float level;
out float shade;
out float gap;

ivec2 sampleOf(int i, int j) { return ivec2(sampleAt(i, size.x), sampleAt(j, size.y)); }
float at(int i, int j) {
#if FROM_BLOCKS
  return texelFetch(blocks, ivec2(j, i), 0).r;
#else
  return texelFetch(heights, sampleOf(i, j).yx, 0).r;
#endif
}
float valid(float h, float instead) { return h > 8000.0 ? instead : h; }

void main() {
  int i = gl_VertexID >> 1;
  int j = gl_InstanceID + (gl_VertexID & 1);
  ivec2 s = sampleOf(i, j);
  float h = at(i, j);
  gap = h > 8000.0 ? 1.0 : 0.0;
  h = valid(h, zmin);
  int i0 = max(i - 1, 0), i1 = min(i + 1, last.x);
  int j0 = max(j - 1, 0), j1 = min(j + 1, last.y);
  float dx = (valid(at(i1, j), h) - valid(at(i0, j), h)) * exaggeration / (float(sampleOf(i1, j).x - sampleOf(i0, j).x) * res.x);
  float dy = (valid(at(i, j1), h) - valid(at(i, j0), h)) * exaggeration / (float(sampleOf(i, j1).y - sampleOf(i, j0).y) * res.y);
  shade = 0.3 + 0.7 * max(dot(normalize(vec3(-dx, -dy, 1.0)), light), 0.0);
  level = zrange > 0.0 ? (h - zmin) / zrange : 0.5;
  gl_Position = matrix * vec4(float(s.x) * res.x, float(s.y) * res.y, (h - zmin) * exaggeration, 1.0);
}
)";

// The height a vertex of a still view stands for when the screen has fewer
// pixels than samples, so that no sample's part in the picture is lost. A
// vertex's block is the samples nearer to it than to its neighbours. Any of
// them without a measurement makes the vertex a gap. Otherwise a plane is
// fitted to the block (least squares); the vertex takes the plane's height at
// its own sample plus the largest departure of any sample of the block from
// the plane. On a plane (and, nearly, on any smooth relief) that is the
// vertex's own height; a lone spike, pit or step inside the block keeps most
// of its height, where taking only every step-th sample would skip it.
const char* const kBlockShader = R"(
uniform sampler2D heights;  // texel (row, col)
out vec4 block;

// The samples [first, end] along one direction that vertex v stands for.
ivec2 span(int v, int lastV, int n) {
  int first = v == 0 ? 0 : (sampleAt(v - 1, n) + sampleAt(v, n)) / 2 + 1;
  int end = v == lastV ? n - 1 : (sampleAt(v, n) + sampleAt(v + 1, n)) / 2;
  return ivec2(first, end);
}
float h(int c, int r) { return texelFetch(heights, ivec2(r, c), 0).r; }

void main() {
  int i = int(gl_FragCoord.y), j = int(gl_FragCoord.x);
  ivec2 cs = span(i, last.x, size.x), rs = span(j, last.y, size.y);
  vec2 middle = vec2(cs.x + cs.y, rs.x + rs.y) * 0.5;
  float n = 0.0, sh = 0.0, sxh = 0.0, syh = 0.0, sxx = 0.0, syy = 0.0;
  for (int c = cs.x; c <= cs.y; ++c) {
    for (int r = rs.x; r <= rs.y; ++r) {
      float z = h(c, r);
      if (z > 8000.0) {
        block = vec4(z);
        return;
      }
      vec2 p = vec2(c, r) - middle;
      n += 1.0;
      sh += z;
      sxh += p.x * z;
      syh += p.y * z;
      sxx += p.x * p.x;
      syy += p.y * p.y;
    }
  }
  // The block is a whole rectangle about its middle: x and y do not correlate.
  vec3 plane = vec3(sh / n, sxx > 0.0 ? sxh / sxx : 0.0, syy > 0.0 ? syh / syy : 0.0);
  ivec2 own = ivec2(sampleAt(i, size.x), sampleAt(j, size.y));
  vec2 o = vec2(own) - middle;
  float base = plane.x + plane.y * o.x + plane.z * o.y;
  float most = h(own.x, own.y) - base;  // a tie keeps the own sample
  for (int c = cs.x; c <= cs.y; ++c) {
    for (int r = rs.x; r <= rs.y; ++r) {
      vec2 p = vec2(c, r) - middle;
      float d = h(c, r) - (plane.x + plane.y * p.x + plane.z * p.y);
      if (abs(d) > abs(most)) most = d;
    }
  }
  block = vec4(base + most);
}
)";

// The block shader's picture: one rectangle over the whole target.
const char* const kCoverShader = R"(#version 330 core
void main() {
  vec2 corner = vec2((gl_VertexID & 1) * 2 - 1, (gl_VertexID >> 1) * 2 - 1);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// A triangle with a corner without a measurement is left out: its corners'
// marks blend to more than 0 everywhere inside it.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D ramp;
in float level;
in float shade;
in float gap;
out vec4 colour;
void main() {
  if (gap > 0.0) discard;
  colour = vec4(texture(ramp, vec2(clamp(level, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, 0.5)).rgb * shade, 1.0);
}
)";

// Light from the upper left of a top view, well above the surface.
const float kLight[3] = {-0.408248f, 0.408248f, 0.816497f};

// How long a view rests after a movement before it is drawn in full detail.
constexpr int kSettleMs = 300;

}  // namespace

SurfaceView::SurfaceView(const HeightGrid& grid, QWidget* parent) : QOpenGLWidget(parent), grid_(grid) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, qOverload<>(&SurfaceView::update));
}

SurfaceView::~SurfaceView() {
  if (!program_) return;
  makeCurrent();
  glDeleteTextures(1, &heights_);
  glDeleteTextures(1, &ramp_);
  glDeleteTextures(1, &blocks_);
  glDeleteFramebuffers(1, &blockTarget_);
  delete vao_;
  delete blockProgram_;
  delete blockMesh_;
  delete program_;
  doneCurrent();
}

void SurfaceView::replace(const SurfaceScene& scene, bool refit) {
  scene_ = scene;
  pendingReplace_ = true;
  sceneChanged();
  if (refit) {
    camera_.fit();
    navigated_ = false;
  }
  update();
}

void SurfaceView::extend(const SurfaceScene& scene) {
  scene_ = scene;
  sceneChanged();
  // The relief grows higher as a scan goes: it stays in view until the
  // operator takes the view somewhere else.
  if (!navigated_) camera_.fit();
  update();
}

void SurfaceView::setExaggeration(double exaggeration) {
  // The view keeps its middle at the same height of the relief.
  const double z = scene_.height(camera_.target().z);
  scene_.exaggeration = exaggeration;
  sceneChanged();
  Vec3 t = camera_.target();
  t.z = (z - scene_.zmin) * exaggeration;
  camera_.setTarget(t);
  update();
}

void SurfaceView::sceneChanged() { camera_.setScene({0, 0, 0}, scene_.frameMax()); }

void SurfaceView::fit() {
  camera_.fit();
  update();
}
void SurfaceView::top() {
  camera_.top();
  update();
}
void SurfaceView::isometric() {
  camera_.isometric();
  update();
}

void SurfaceView::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  update();
}

void SurfaceView::moved() {
  navigated_ = true;
  settle_.start();
  update();
}

std::pair<double, double> SurfaceView::viewPoint(QPointF pos) const {
  return {2 * pos.x() / std::max(width(), 1) - 1, 1 - 2 * pos.y() / std::max(height(), 1)};
}

QOpenGLShaderProgram* SurfaceView::shaders(const QByteArray& vertex,
                                           const QByteArray& fragment) {
  auto* program = new QOpenGLShaderProgram;
  if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) &&
      program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program->link())
    return program;
  renderer_ += " (shaders refused: " + program->log() + ")";
  delete program;
  return nullptr;
}

void SurfaceView::initializeGL() {
  initializeOpenGLFunctions();
  renderer_ = QString("%1, OpenGL %2")
                  .arg(reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                       reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  const QByteArray version = "#version 330 core\n";
  program_ = shaders(version + "#define FROM_BLOCKS 0\n" + kVertexSamples + kVertexShader,
                     kFragmentShader);
  if (!program_) return;
  blockMesh_ = shaders(version + "#define FROM_BLOCKS 1\n" + kVertexSamples + kVertexShader,
                       kFragmentShader);
  blockProgram_ = shaders(kCoverShader, version + kVertexSamples + kBlockShader);
  vao_ = new QOpenGLVertexArrayObject;
  vao_->create();
  glGenTextures(1, &ramp_);
  glBindTexture(GL_TEXTURE_2D, ramp_);
  const std::array<Rgb, kRampSize> ramp = heightRamp();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kRampSize, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, ramp.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenTextures(1, &heights_);
  glBindTexture(GL_TEXTURE_2D, heights_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &blocks_);
  glBindTexture(GL_TEXTURE_2D, blocks_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &blockTarget_);
  blocksStep_ = 0;
  textureSized_ = false;
  pendingReplace_ = true;
  uploadedRows_ = 0;
}

void SurfaceView::resizeGL(int w, int h) { camera_.setAspect(h > 0 ? double(w) / h : 1); }

void SurfaceView::uploadRows(int from, int to) {
  blocksStep_ = 0;
  glBindTexture(GL_TEXTURE_2D, heights_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, grid_.gridrows);
  glTexSubImage2D(GL_TEXTURE_2D, 0, from, 0, to - from, scene_.columns, GL_RED, GL_FLOAT,
                  grid_.z.data() + from);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void SurfaceView::paintGL() {
  QElapsedTimer clock;
  clock.start();
  glClearColor(qRed(kBackground) / 255.f, qGreen(kBackground) / 255.f, qBlue(kBackground) / 255.f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Only a grid of the size the scene was taken from is read: a command may
  // be replacing it, and the next look at the data brings the new one.
  const bool current = !scene_.empty() && grid_.columns() == scene_.columns &&
                       grid_.gridrows >= scene_.rows &&
                       grid_.z.size() == size_t(scene_.columns) * size_t(grid_.gridrows);
  if (!program_ || !current) return;
  if (pendingReplace_) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (grid_.gridrows > most || scene_.columns > most) return;
    glBindTexture(GL_TEXTURE_2D, heights_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, grid_.gridrows, scene_.columns, 0, GL_RED, GL_FLOAT, nullptr);
    pendingReplace_ = false;
    uploadedRows_ = 0;
  }
  if (uploadedRows_ > scene_.rows) uploadedRows_ = 0;
  if (uploadedRows_ < scene_.rows) {
    uploadRows(uploadedRows_, scene_.rows);
    uploadedRows_ = scene_.rows;
  }
  // The wider of the two spacings decides: neither may leave a pixel out.
  const double pixelsPerSample =
      height() / (2 * camera_.halfHeight()) * std::max(scene_.xres, scene_.yres);
  const int step = std::max(detailStep(scene_.columns, scene_.rows, moving()), pixelStep(pixelsPerSample));
  lastStep_ = step;
  const int across = (scene_.columns - 2) / step + 2;  // vertices along a strip
  const int strips = (scene_.rows - 2) / step + 1;
  // At rest, a vertex for more than one sample carries its block's height.
  const bool fromBlocks = step > 1 && !moving() && blockProgram_ && blockMesh_;
  if (fromBlocks && blocksStep_ != step) makeBlocks(step, across, strips + 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  QOpenGLShaderProgram& mesh = fromBlocks ? *blockMesh_ : *program_;
  mesh.bind();
  vao_->bind();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, heights_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, ramp_);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, blocks_);
  glActiveTexture(GL_TEXTURE0);
  mesh.setUniformValue("heights", 0);
  mesh.setUniformValue("ramp", 1);
  mesh.setUniformValue("blocks", 2);
  glUniform2i(mesh.uniformLocation("last"), across - 1, strips);
  const std::array<float, 16> m = camera_.matrix();
  glUniformMatrix4fv(mesh.uniformLocation("matrix"), 1, GL_FALSE, m.data());
  glUniform2i(mesh.uniformLocation("size"), scene_.columns, scene_.rows);
  mesh.setUniformValue("step", step);
  mesh.setUniformValue("res", float(scene_.xres), float(scene_.yres));
  mesh.setUniformValue("zmin", scene_.zmin);
  mesh.setUniformValue("zrange", scene_.zmax - scene_.zmin);
  mesh.setUniformValue("exaggeration", float(scene_.exaggeration));
  mesh.setUniformValue("light", kLight[0], kLight[1], kLight[2]);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 2 * across, strips);
  vao_->release();
  mesh.release();
  glDisable(GL_DEPTH_TEST);
  glFinish();
  lastFrameMs_ = double(clock.nsecsElapsed()) / 1e6;
}

void SurfaceView::makeBlocks(int step, int across, int down) {
  std::array<GLint, 4> view{};
  glGetIntegerv(GL_VIEWPORT, view.data());
  glBindTexture(GL_TEXTURE_2D, blocks_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, down, across, 0, GL_RED, GL_FLOAT, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, blockTarget_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blocks_, 0);
  glViewport(0, 0, down, across);
  glDisable(GL_DEPTH_TEST);
  blockProgram_->bind();
  vao_->bind();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, heights_);
  blockProgram_->setUniformValue("heights", 0);
  glUniform2i(blockProgram_->uniformLocation("size"), scene_.columns, scene_.rows);
  glUniform2i(blockProgram_->uniformLocation("last"), across - 1, down - 1);
  blockProgram_->setUniformValue("step", step);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  vao_->release();
  blockProgram_->release();
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
  glViewport(view[0], view[1], view[2], view[3]);
  blocksStep_ = step;
}

void SurfaceView::mousePressEvent(QMouseEvent* event) {
  last_ = event->position().toPoint();
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
    const auto [x, y] = viewPoint(event->position());
    if (auto p = pickSurface(grid_, scene_, camera_.ray(x, y))) emit marked(*p);
    return;
  }
  dragging_ = event->button();
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint d = at - last_;
  last_ = at;
  if (dragging_ == Qt::LeftButton && (event->buttons() & Qt::LeftButton)) {
    camera_.turn(d.x(), d.y(), height());
    moved();
  } else if ((dragging_ == Qt::RightButton || dragging_ == Qt::MiddleButton) &&
             (event->buttons() & dragging_)) {
    camera_.pan(d.x(), d.y(), height());
    moved();
  } else {
    const auto [x, y] = viewPoint(event->position());
    emit pointed(pickSurface(grid_, scene_, camera_.ray(x, y)));
  }
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == dragging_) dragging_ = Qt::NoButton;
}

void SurfaceView::wheelEvent(QWheelEvent* event) {
  const auto [x, y] = viewPoint(event->position());
  // A notch (120) zooms by a fifth.
  camera_.zoomAbout(std::pow(1.2, event->angleDelta().y() / 120.0), x, y);
  moved();
  event->accept();
}

void SurfaceView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F:
      fit();
      return;
    case Qt::Key_T:
      top();
      return;
    case Qt::Key_I:
      isometric();
      return;
    case Qt::Key_Left:
      camera_.turn(-height() / 36.0, 0, height());  // 5 degrees
      break;
    case Qt::Key_Right:
      camera_.turn(height() / 36.0, 0, height());
      break;
    case Qt::Key_Up:
      camera_.turn(0, -height() / 36.0, height());
      break;
    case Qt::Key_Down:
      camera_.turn(0, height() / 36.0, height());
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      camera_.zoomAbout(1.2, 0, 0);
      break;
    case Qt::Key_Minus:
      camera_.zoomAbout(1 / 1.2, 0, 0);
      break;
    default:
      QOpenGLWidget::keyPressEvent(event);
      return;
  }
  moved();
}

}  // namespace qv
