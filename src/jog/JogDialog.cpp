/*
 * Builds the jog dialog as Qt widgets and hands itself to its JogController as the view. Calls go
 * out to the controller's keys, moves, rates, power and commands, and the controller reads and
 * drives the dialog back through chooseFromMenu, positionText, setPositionText, focusSink,
 * closeDialog and stateChanged. Two timers poll the readouts for the position boxes and the probe
 * bar. An event filter on the dialog and its children routes every key and mouse event before the
 * widgets see it. The constructor order is fixed: widgets are built, then the controller loads,
 * then the readouts are filled and the timers start.
 */
#include "jog/JogDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "forms/Keys.h"
#include "forms/Twips.h"

namespace qv {

namespace {

// The form is laid out in twips and enlarged by 1.2 when it loads.
constexpr double kEnlarge = 1.2;
// Example: the design width 7680 × 1.2 = 9216 twips, ÷ 15 = 614.4, which rounds to 614 pixels.
int scaled(int twips) { return px(twips * kEnlarge); }
void place(QWidget* w, int left, int top, int width, int height) {
  // Each edge value is scaled and rounded on its own. For example, left 420 gives 504 twips, which
  // is 33.6 and rounds to 34 px, so neighbouring widgets can differ by a pixel.
  w->setGeometry(pxRect(left * kEnlarge, top * kEnlarge, width * kEnlarge, height * kEnlarge));
}

constexpr int kDesignWidth = 7680;
constexpr int kDesignHeight = 6030;
constexpr int kDesignFontPoints = 8;
// This offset is scaled in showProbe like any design value, whereas kMarkerPixels is applied as
// plain pixels.
constexpr int kLabelAboveMarker = 90;  // twips
constexpr int kMarkerPixels = 3;

// Design places of the bar and its bands: top, height, colour.
constexpr int kBarLeft = 420, kBarTop = 420, kBarWidth = 345, kBarHeight = 2895;
// One coloured strip of the probe bar, given in design twips.
struct Band {
  int top, height;
  QColor colour;
};

// Sinks every key: nothing is typed into it and no button is ever pressed by
// Space or Enter while it holds the focus.
class KeySink final : public QWidget {
 public:
  // StrongFocus lets setFocus give this widget the keyboard.
  explicit KeySink(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  // Accepting each key consumes it, so a key never travels on to the dialog's default handling.
  void keyPressEvent(QKeyEvent* e) override { e->accept(); }
  void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
};

}  // namespace

// CustomizeWindowHint with only the title hint gives a title bar without the close, minimise or
// maximise buttons, so the dialog is left only through the dialog's own exits.
JogDialog::JogDialog(const JogContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      controller_(context, *this) {
  setObjectName("jogform");
  setModal(true);
  setWindowTitle(JogController::kCaption);
  build();
  // The lens limits are read after load, because load fills the readouts from the lens number of a
  // fresh scan.cfg.
  controller_.load();
  lensMin_->setText(QString::fromStdString(controller_.readouts().lensMinText()));
  lensMax_->setText(QString::fromStdString(controller_.readouts().lensMaxText()));
  // The readouts are filled before the first tick.
  showPositions();
  showProbe();
  // The timers start only once the controller is loaded and the first readings are shown.
  positionTimer_->start();
  probeTimer_->start();
}

JogDialog::~JogDialog() = default;

void JogDialog::build() {
  QFont f = font();
  // The font grows by the same 1.2 factor as the layout: 8 pt becomes 9.6 pt.
  f.setPointSizeF(kDesignFontPoints * 1.2);
  setFont(f);
  setFixedSize(scaled(kDesignWidth), scaled(kDesignHeight));

  const auto label = [this](const QString& text, int l, int t, int w, int h,
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* lb = new QLabel(text, this);
    place(lb, l, t, w, h);
    lb->setAlignment(align);
    return lb;
  };
  const auto box = [](QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    place(e, l, t, w, h);
    // Read-only and unfocusable by default. stateChanged makes the first three boxes editable only
    // during coordinate entry.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  const auto button = [this](const QString& text, const QString& name, int l, int t, int w, int h) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    place(b, l, t, w, h);
    // Buttons never take the focus and are never the default button, so Space and Enter cannot
    // press them.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
  };

  // Probe bar first, so that the marker and the reading lie over it.
  const Band bands[] = {{420, 225, QColor(255, 192, 128)},
                        {630, 225, QColor(255, 255, 128)},
                        {840, 2055, QColor(0, 255, 0)},
                        {2880, 225, QColor(255, 255, 128)},
                        {3090, 225, QColor(255, 192, 128)}};
  // The five bands stack without a gap from 420 down to 3315 twips, which equals kBarTop +
  // kBarHeight (3090 + 225 = 3315).
  for (const Band& b : bands) {
    auto* band = new QFrame(this);
    place(band, kBarLeft, b.top, kBarWidth, b.height);
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    p.setColor(QPalette::Window, b.colour);
    band->setPalette(p);
  }
  // Created after the bands, so its outline is drawn over them. Its geometry is also the reference
  // for the marker and for showProbe.
  bar_ = new QFrame(this);
  bar_->setObjectName("Shape1");
  place(bar_, kBarLeft, kBarTop, kBarWidth, kBarHeight);
  bar_->setFrameShape(QFrame::Box);
  marker_ = new QFrame(this);
  marker_->setObjectName("Line1");
  // The marker starts at the top of the bar and spans its full width; showProbe moves it only
  // vertically.
  marker_->setGeometry(bar_->x(), bar_->y(), bar_->width(), kMarkerPixels);
  marker_->setAutoFillBackground(true);
  QPalette mp = marker_->palette();
  mp.setColor(QPalette::Window, Qt::black);
  marker_->setPalette(mp);
  // Placed 60 twips to the right of the bar; showProbe moves it only vertically.
  reading_ = label("???", kBarLeft + kBarWidth + 60, kBarTop, 600, 240);
  reading_->setObjectName("Label8");
  reading_->setAutoFillBackground(true);
  // Wide enough for both units: "1.575 in (40 mm)".
  lensMin_ = label("", kBarLeft, 180, 1950, 240);
  lensMin_->setObjectName("Label6");
  lensMax_ = label("", kBarLeft, 3330, 1950, 240);
  lensMax_->setObjectName("Label5");

  // Position boxes.
  frame_ = new QGroupBox("Position", this);
  frame_->setObjectName("Frame2_0");
  place(frame_, 5220, 300, 2055, 1785);
  const char* letters[] = {"X:", "Y:", "Z:", "A:"};
  const char* names[] = {"text1_0", "text1_1", "text1_2", "text1_7"};
  // Row tops are 330, 660, 990 and 1320 twips. Index 3 is the A box.
  for (int i = 0; i < 4; ++i) {
    const int row = 330 * (i + 1);
    auto* lb = new QLabel(letters[i], frame_);
    place(lb, 300, row, 285, 285);
    position_[i] = box(frame_, names[i], 600, row, 1215, 285);
    // X, Y and Z count in inches; A in whatever its scale counts.
    if (i < 3) {
      // Only X, Y and Z get a unit label.
      auto* unit = new QLabel(JogReadouts::kUnit, frame_);
      place(unit, 1845, row, 195, 285);
    }
  }

  // Speed and step size.
  label("Speed", 2940, 330, 975, 240, Qt::AlignCenter);
  speed_ = box(this, "Text2", 2940, 570, 975, 285);
  speed_->setAlignment(Qt::AlignCenter);
  label("StepSize", 2940, 1230, 975, 240, Qt::AlignCenter);
  step_ = box(this, "Text3", 2940, 1470, 975, 285);
  step_->setAlignment(Qt::AlignCenter);
  // Index 1 is always "+" and index 0 is "-"; that index is what adjustPress receives.
  speedButtons_[1] = button("+", "Command2_1", 2460, 480, 435, 405);
  speedButtons_[0] = button("-", "Command2_0", 3960, 480, 435, 405);
  stepButtons_[1] = button("+", "Command3_1", 2460, 1380, 435, 405);
  stepButtons_[0] = button("-", "Command3_0", 3960, 1380, 435, 405);
  // Key labels: F3 above speed +, F4 above speed -, F1 above step + and F2 above step -.
  label("F3", 2460, 240, 435, 240, Qt::AlignCenter);
  label("F4", 3960, 240, 435, 240, Qt::AlignCenter);
  label("F1", 2460, 1140, 435, 240, Qt::AlignCenter);
  label("F2", 3960, 1140, 435, 240, Qt::AlignCenter);

  // Jog buttons: index, caption, place.
  struct Jog {
    int index;
    const char* caption;
    int left, top;
  };
  const Jog jogs[] = {{0, "/\\", 2760, 2340}, {2, "<", 2190, 2910},   {6, "X", 2760, 2910},
                      {3, ">", 3330, 2910},   {1, "\\/", 2760, 3480}, {4, "+", 4680, 2700},
                      {5, "-", 4680, 3270},   {11, "+", 5610, 2700},  {12, "-", 5610, 3270}};
  // Every jog button is a 555-twip square. The index is the one the jog code sees: 0 up, 1 down, 2
  // left, 3 right, 6 the centre button, 4 and 5 Z, 11 and 12 A.
  for (const Jog& j : jogs)
    command1_[j.index] =
        button(j.caption, QString("Command1_%1").arg(j.index), j.left, j.top, 555, 555);
  command1_[7] = button("&Home", "Command1_7", 6570, 2490, 735, 495);
  command1_[8] = button("&Zero", "Command1_8", 6570, 3030, 735, 495);
  command1_[9] = button("&Goto", "Command1_9", 6570, 3570, 735, 495);
  command1_[10] = button("", "Command1_10", 6570, 4080, 735, 495);
  // Index 10 is created so the array has no gap, but it is never shown.
  command1_[10]->hide();
  // Direction labels (axlabel), set when the form loads; A has fixed ones.
  label("Y+", 2760, 2100, 555, 240, Qt::AlignCenter)->setObjectName("axlabel_0");
  label("Y-", 2760, 4035, 555, 240, Qt::AlignCenter)->setObjectName("axlabel_1");
  label("X-", 1830, 3060, 345, 240, Qt::AlignCenter)->setObjectName("axlabel_2");
  label("X+", 3900, 3060, 345, 240, Qt::AlignCenter)->setObjectName("axlabel_3");
  label("Z+", 4680, 2460, 555, 240, Qt::AlignCenter)->setObjectName("axlabel_4");
  label("Z-", 4680, 3825, 555, 240, Qt::AlignCenter)->setObjectName("axlabel_5");
  label("A+", 5610, 2460, 555, 240, Qt::AlignCenter);
  label("A-", 5610, 3825, 555, 240, Qt::AlignCenter);

  continuous_ = new QRadioButton("&Continuous", this);
  continuous_->setObjectName("continuous");
  place(continuous_, 2490, 4620, 1455, 255);
  notcontinuous_ = new QRadioButton("&Step", this);
  notcontinuous_->setObjectName("notcontinuous");
  place(notcontinuous_, 2490, 4920, 1455, 255);
  // A click is passed to the keys; stateChanged then sets both buttons back from the panel's
  // continuous flag.
  for (auto* r : {continuous_, notcontinuous_}) {
    r->setFocusPolicy(Qt::NoFocus);
    connect(r, &QRadioButton::clicked, this,
            [this] { controller_.keys().setContinuous(continuous_->isChecked()); });
  }

  // Laser power.
  label("Coarse                  Fine", 240, 3600, 1900, 240);
  power_[0] = button("+", "Command4_0", 255, 3840, 495, 285);
  coarse_ = box(this, "Text6", 255, 4140, 495, 285);
  coarse_->setAlignment(Qt::AlignCenter);
  power_[1] = button("-", "Command4_1", 255, 4470, 495, 285);
  label("Power", 795, 4200, 615, 240);
  power_[2] = button("+", "Command4_2", 1485, 3840, 495, 285);
  fine_ = box(this, "finepower", 1470, 4170, 495, 285);
  fine_->setAlignment(Qt::AlignCenter);
  power_[3] = button("-", "Command4_3", 1485, 4470, 495, 285);
  // Button indexes: 0 coarse +, 1 coarse -, 2 fine +, 3 fine -.
  for (int i = 0; i < 4; ++i)
    connect(power_[i], &QPushButton::clicked, this, [this, i] { controller_.power().button(i); });

  quality_ = label("", 360, 4920, 2000, 240);
  quality_->setObjectName("Label7");
  status_ = box(this, "text5", 120, 5385, 7515, 255);
  QFont bold = status_->font();
  bold.setBold(true);
  // stateChanged sets the weight of this box from panel.statusBold() every time it runs.
  status_->setFont(bold);
  warning_ = label("", 120, 5655, 7350, 240);
  warning_->setObjectName("Label10");

  cancel_ = button("Cancel", "Command5", 4470, 4770, 1095, 495);
  exit_ = button("OK", "ExitJog", 6150, 4770, 1095, 495);
  connect(cancel_, &QPushButton::clicked, this, [this] { controller_.cancel(); });
  connect(exit_, &QPushButton::clicked, this, [this] { controller_.exitjog(); });
  // These act on clicked, which fires on release. mouseEvent handles the press of the same buttons
  // separately.
  for (int i : {JogPanel::kHome, JogPanel::kZero, JogPanel::kGoto})
    connect(command1_[i], &QPushButton::clicked, this,
            [this, i] { controller_.commands().click(i); });

  sink_ = new KeySink(this);
  sink_->setObjectName("Text4");
  // Left 8280 × 1.2 ÷ 15 ≈ 662 px, which lies beyond the 614-px width. The sink therefore holds
  // the focus without ever being visible.
  place(sink_, 8280, 2340, 255, 255);

  // Cancel maps to None, the same result as dismissing the menu.
  homemenu_ = makeMenu("Home", {{"&Cancel", JogMenuItem::None},
                                {"Home &X", JogMenuItem::HomeX},
                                {"Home &Y", JogMenuItem::HomeY},
                                {"Home &Z", JogMenuItem::HomeZ},
                                {"Home A&LL", JogMenuItem::HomeAll}});
  zeromenu_ = makeMenu("Zero", {{"&Cancel", JogMenuItem::None},
                                {"Zero &X", JogMenuItem::ZeroX},
                                {"Zero &Y", JogMenuItem::ZeroY},
                                {"Zero &Z", JogMenuItem::ZeroZ},
                                {"Zero A&LL", JogMenuItem::ZeroAll}});
  gotomenu_ = makeMenu("Goto", {{"&Cancel", JogMenuItem::None},
                                {"&Enter Position", JogMenuItem::GotoPosition},
                                {"&0, 0, 0", JogMenuItem::GotoZero}});

  positionTimer_ = new QTimer(this);
  positionTimer_->setObjectName("Timer1");
  positionTimer_->setInterval(JogReadouts::kPositionTickMs);
  connect(positionTimer_, &QTimer::timeout, this, &JogDialog::showPositions);
  probeTimer_ = new QTimer(this);
  probeTimer_->setObjectName("Timer2");
  probeTimer_->setInterval(JogReadouts::kProbeTickMs);
  connect(probeTimer_, &QTimer::timeout, this, &JogDialog::showProbe);

  // Key preview: the form sees every key and mouse release first. The open
  // popup menus take their own keys.
  installEventFilter(this);
  // Only widgets that exist at this point get the filter. The menus are skipped so that an open
  // popup keeps its own keys.
  for (auto* w : findChildren<QWidget*>())
    if (qobject_cast<QMenu*>(w) == nullptr) w->installEventFilter(this);
}

QMenu* JogDialog::makeMenu(const char* title,
                           std::initializer_list<std::pair<const char*, JogMenuItem>> items) {
  auto* m = new QMenu(title, this);
  // Blank lines between the items keep a hasty click from hitting a neighbour.
  m->addAction("");
  for (const auto& [text, item] : items) {
    m->addAction(text)->setData(static_cast<int>(item));
    m->addAction("");
  }
  return m;
}

JogMenuItem JogDialog::chooseFromMenu(JogMenu menu) {
  QMenu* m = menu == JogMenu::Home ? homemenu_ : menu == JogMenu::Zero ? zeromenu_ : gotomenu_;
  QPushButton* b = command1_[menu == JogMenu::Home   ? JogPanel::kHome
                             : menu == JogMenu::Zero ? JogPanel::kZero
                                                     : JogPanel::kGoto];
  // The popup opens at 80% of the button's width and height, in screen coordinates.
  const QPoint at =
      b->mapToGlobal(QPoint(std::lround(b->width() * 0.8), std::lround(b->height() * 0.8)));
  const QAction* chosen = m->exec(at);
  // exec returns null when the menu is dismissed; a blank row has invalid data. Both cases give
  // None.
  if (chosen == nullptr || !chosen->data().isValid()) return JogMenuItem::None;
  return static_cast<JogMenuItem>(chosen->data().toInt());
}

// ---- state shown ----

void JogDialog::stateChanged() {
  const JogPanel& panel = controller_.panel();
  // Every command button mirrors the panel's enabled state, including the hidden index 10.
  for (int i = 0; i < JogPanel::kButtons; ++i)
    command1_[i]->setEnabled(panel.commandEnabled(i));
  exit_->setEnabled(panel.exitEnabled());
  const bool entry = panel.inEntry();
  command1_[JogPanel::kGoto]->setText(entry ? CoordinateEntry::kGoCaption : "&Goto");
  exit_->setText(entry ? CoordinateEntry::kCancelCaption : "OK");
  frame_->setTitle(entry ? CoordinateEntry::kFrameCaption : "Position");
  // The palette is rebuilt from the dialog's palette on each call, so the caption turns back from
  // white when frameWhite ends.
  QPalette fp = palette();
  if (panel.frameWhite()) fp.setColor(QPalette::WindowText, Qt::white);
  frame_->setPalette(fp);
  // The edit switch runs only on a change, so stateChanged does not pull the focus to X every time
  // it is called. During entry the position timer stops so that the readouts do not overwrite what
  // is being typed.
  if (entry != entryShown_) {
    entryShown_ = entry;
    for (int b = 0; b < 3; ++b) {
      position_[b]->setReadOnly(!entry);
      position_[b]->setFocusPolicy(entry ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (entry) {
      positionTimer_->stop();
      position_[0]->setFocus();
    } else {
      positionTimer_->start();
    }
  }
  continuous_->setChecked(panel.continuous());
  notcontinuous_->setChecked(!panel.continuous());
  speed_->setText(QString::fromStdString(controller_.rates().speedText()));
  step_->setText(QString::fromStdString(controller_.rates().stepText()));
  coarse_->setText(QString::fromStdString(controller_.power().coarseText()));
  fine_->setText(QString::fromStdString(controller_.power().fineText()));
  QFont sf = status_->font();
  sf.setBold(panel.statusBold());
  status_->setFont(sf);
  const QString status = QString::fromStdString(panel.status());
  if (status_->text() != status) {
    status_->setText(status);
    // repaint draws immediately rather than waiting for the event loop to get round to it.
    status_->repaint();
  }
}

void JogDialog::showPositions() {
  // Four texts in box order, with A last.
  const auto texts = controller_.readouts().positionTexts();
  for (int i = 0; i < 4; ++i) {
    const QString t = QString::fromStdString(texts[i]);
    // Unchanged text is not rewritten, so the boxes do not flicker.
    if (position_[i]->text() != t) {
      position_[i]->setText(t);
      position_[i]->repaint();
    }
  }
}

void JogDialog::showProbe() {
  const ProbeDisplay d = controller_.readouts().probeDisplay();
  reading_->setText(QString::fromStdString(d.label));
  QPalette p = reading_->palette();
  p.setColor(QPalette::Window,
             d.readout.valid ? palette().color(QPalette::Button) : QColor(255, 0, 0));
  reading_->setPalette(p);
  // The label is resized to fit its text.
  reading_->adjustSize();
  if (d.marker) {
    // Example: the bar is at y 34 with height 232 px. A marker of 0.5 gives y 150, so the marker
    // top goes to 149 and the reading top to 150 − scaled(90) = 150 − 7 = 143. Without a marker
    // both stay where they were.
    const int y = bar_->y() + static_cast<int>(std::lround(bar_->height() * *d.marker));
    marker_->move(marker_->x(), y - kMarkerPixels / 2);
    reading_->move(reading_->x(), y - scaled(kLabelAboveMarker));
  }
  quality_->setText(QString::fromStdString(d.quality));
  if (d.warning) {
    QFont wf = warning_->font();
    wf.setBold(true);
    warning_->setFont(wf);
    QPalette wp = warning_->palette();
    wp.setColor(QPalette::WindowText, Qt::red);
    warning_->setPalette(wp);
    warning_->setText(JogReadouts::kZeroWarning);
  } else {
    // Clearing leaves the bold red font in place, but it is only ever used with the warning text.
    warning_->clear();
  }
}

void JogDialog::focusSink() {
  sink_->setFocus();
}

std::string JogDialog::positionText(int box) {
  return position_[box]->text().toStdString();
}

void JogDialog::setPositionText(int box, const std::string& text) {
  position_[box]->setText(QString::fromStdString(text));
}

// Closes through done, so the timers stop and the controller unloads first.
void JogDialog::closeDialog() {
  done(QDialog::Accepted);
}

// QDialog routes every closing path through done, including reject. The timers stop before unload
// so that no tick reads the controller after it has let go.
void JogDialog::done(int result) {
  positionTimer_->stop();
  probeTimer_->stop();
  controller_.unload();
  QDialog::done(result);
}

// ---- events ----

bool JogDialog::event(QEvent* e) {
  // The event is passed on to QDialog after forwarding, so normal activation handling still
  // happens.
  if (e->type() == QEvent::WindowActivate) controller_.activate();
  if (e->type() == QEvent::WindowDeactivate) controller_.deactivate();
  return QDialog::event(e);
}

// Returns -1 for any object that is not a command button.
int JogDialog::command1Index(QObject* o) const {
  for (int i = 0; i < JogPanel::kButtons; ++i)
    if (command1_[i] == o) return i;
  return -1;
}

// Key and mouse events are handled here for the dialog and its filtered children; every other
// event passes through untouched.
bool JogDialog::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return keyEvent(watched, e);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return mouseEvent(watched, e);
    default:
      return false;
  }
}

bool JogDialog::keyEvent(QObject* watched, QEvent* e) {
  auto* k = static_cast<QKeyEvent*>(e);
  JogKeys& keys = controller_.keys();
  const bool entry = controller_.panel().inEntry();
  if (e->type() == QEvent::KeyRelease) {
    // Every release reaches keyUp. It is consumed except during coordinate entry, when the edit
    // boxes need it.
    keys.keyUp(k->isAutoRepeat());
    return !entry;
  }
  const QString text = k->text();
  // Only a single character is kept. toLatin1 gives '\0' for a character outside Latin-1, so such
  // a key is treated as untyped.
  const char typed = text.size() == 1 ? text[0].toLatin1() : '\0';
  if (entry) {
    // box is 3 when the key was not aimed at one of the X, Y or Z boxes.
    const int box =
        std::find(position_.begin(), position_.begin() + 3, watched) - position_.begin();
    if (keyOf(*k) == Key::Return && box < 3) {
      position_[CoordinateEntry::nextBox(box)]->setFocus();
      return true;
    }
    // When keyPress returns false, the key goes on to the box and is typed into it.
    return typed != '\0' && keys.keyPress(typed);
  }
  // Outside entry every key reaches keyDown, and letters also reach keyPress. A true return then
  // swallows the key.
  keys.keyDown(keyOf(*k));
  if (text.size() == 1 && text[0].isLetter()) keys.keyPress(typed);
  // Every key stops here: the sink would throw it away anyway.
  return true;
}

bool JogDialog::mouseEvent(QObject* watched, QEvent* e) {
  auto* m = static_cast<QMouseEvent*>(e);
  const bool left = m->button() == Qt::LeftButton;
  if (e->type() == QEvent::MouseButtonDblClick) {
    if (watched == speed_) controller_.rates().askSpeed();
    if (watched == step_) controller_.rates().askStep();
    // The focus goes back to the sink after the question so that keys keep reaching the filter.
    if (watched == speed_ || watched == step_) focusSink();
    return watched == speed_ || watched == step_;
  }
  const int jog = command1Index(watched);
  // Every command button other than Home, Zero and Goto counts as a jog button.
  const bool isJog = jog >= 0 && jog != JogPanel::kHome && jog != JogPanel::kZero &&
                     jog != JogPanel::kGoto;
  int adjust = -1;
  bool speed = false;
  // adjust is 0 for - and 1 for +; speed tells whether the button belongs to the speed pair or the
  // step pair.
  for (int i = 0; i < 2; ++i) {
    if (watched == speedButtons_[i]) adjust = i, speed = true;
    if (watched == stepButtons_[i]) adjust = i;
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    // Any release ends a continuous jog: none may go astray.
    if (adjust >= 0) {
      controller_.rates().adjustRelease();
      focusSink();
    }
    controller_.moves().release();
    // Releases on Home, Zero or Goto are not consumed, so those buttons still emit clicked.
    return isJog || adjust >= 0;
  }
  // A press.
  if (isJog) {
    auto* b = command1_[jog];
    // A press on a disabled jog button is swallowed without moving anything.
    if (!controller_.panel().commandEnabled(jog)) return true;
    // The button looks pressed for as long as press runs.
    b->setDown(true);
    controller_.moves().press(jog);
    b->setDown(false);
    return true;
  }
  if (jog >= 0) {
    // Home, Zero, Goto: the press checks the controller; the click opens the menu.
    if (controller_.panel().commandEnabled(jog)) controller_.moves().press(jog);
    // Returning false lets the button register the press, so its clicked signal fires on release.
    return false;
  }
  if (adjust >= 0) {
    QPushButton* b = speed ? speedButtons_[adjust] : stepButtons_[adjust];
    // Only a left press shows the button down; left also reaches adjustPress.
    b->setDown(left);
    controller_.rates().adjustPress(speed, adjust, left);
    b->setDown(false);
    return true;
  }
  // Every other mouse event goes on to its widget.
  return false;
}

}  // namespace qv
