#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "Version.h"
#include "app/StartupProgressBox.h"
#include "app/StatusStripWidget.h"
#include "config/ScanSettingsDialog.h"
#include "forms/Twips.h"
#include "jog/JogDialog.h"
#include "platform/Operator.h"
#include "preview/Preview.h"
#include "shell/AboutText.h"
#include "shell/Session.h"
#include "shell/ShellCommands.h"
#include "surface/SurfaceWindow.h"

namespace qv {

namespace {

struct Entry {
  const char* name;
  const char* caption;
};
struct TopMenu {
  const char* name;
  const char* caption;  // the blanks around it are part of it
  std::initializer_list<Entry> entries;
};

const TopMenu kMenus[] = {
    {"filemenu",
     "       &File         ",
     {{"scanmenu", "&New Scan"},
      {"rescanmenu", "&Re-Scan"},
      {"openmenu", "&Open Scan"},
      {"savemenu", "Save &As"},
      {"exitmenu", "E&xit"}}},
    {"setuptopmenu", "       Set&up        ", {{"setupmenu", "&Scan Settings"}}},
    {"jogtopmenu", "       &Jog         ", {{"jogmenu", "&Jog Machine"}}},
    {"viewmenu",
     "      &View       ",
     {{"viewscanpreviewmenu", "&Scan Preview"},
      {"viewzoominmenu", "Zoom &In"},
      {"viewzoomoutmenu", "Zoom &Out"},
      {"viewzoom100menu", "Zoom &Fit"},
      {"viewisometricmenu", "I&sometric"},
      {"viewsurfacemenu", "S&urface View"}}},
    {"helpmenu", "       &Help         ", {{"aboutmenu", "&About Quorvane"}}},
};

// Keys of the File entries. No window of the program gives Ctrl with N, O or
// S another meaning (the jog and settings dialogs are modal; the preview does
// nothing on Ctrl with a letter).
struct EntryKey {
  const char* name;
  QKeySequence::StandardKey key;
};
const EntryKey kEntryKeys[] = {{"scanmenu", QKeySequence::New},
                               {"openmenu", QKeySequence::Open},
                               {"savemenu", QKeySequence::Save}};

QString versionCaption() {
  return QStringLiteral("Quorvane v%1.%2").arg(kVersionMajor).arg(kVersionMinor);
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path appFolder, Operator& op, Options options)
    : appFolder_(std::move(appFolder)), op_(op), options_(options), events_(options.virtualTime) {
  setObjectName("MDIForm1");
  // The program's icon, for this window and every other one it opens.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.png")));
  resize(px(11400), px(8310));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mdi_ = new QMdiArea(body);
  mdi_->setBackground(QApplication::palette().brush(QPalette::Dark));
  status_ = new StatusStripWidget(body);
  layout->addWidget(mdi_, 1);
  layout->addWidget(status_);
  setCentralWidget(body);
  progress_ = std::make_unique<StartupProgressBox>(this);
  buildMenus();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
  for (const TopMenu& top : kMenus) {
    QMenu* m = menuBar()->addMenu(QString::fromUtf8(top.caption));
    m->setObjectName(top.name);
    // Every entry stands between separators, the first and last included.
    m->setSeparatorsCollapsible(false);
    menus_[top.name] = m;
    m->addSeparator();
    for (const Entry& e : top.entries) {
      QAction* a = m->addAction(QString::fromUtf8(e.caption));
      a->setObjectName(e.name);
      entries_[e.name] = a;
      m->addSeparator();
    }
  }
  for (const EntryKey& k : kEntryKeys) entries_[k.name]->setShortcut(k.key);
  connect(menus_["filemenu"], &QMenu::aboutToShow, this, &MainWindow::fileMenuOpens);
  // The menu's enabling holds while it is open; a key then reaches the
  // command, which refuses what cannot be done now (a scan running, nothing
  // to save) by itself.
  connect(menus_["filemenu"], &QMenu::aboutToHide, this, [this] {
    for (const EntryKey& k : kEntryKeys) entries_[k.name]->setEnabled(true);
  });
  connect(menus_["viewmenu"], &QMenu::aboutToShow, this, &MainWindow::viewMenuOpens);
  auto on = [this](const char* name, auto slot) {
    connect(entries_[name], &QAction::triggered, this, slot);
  };
  on("scanmenu", [this] { commands_->newscan(); });
  on("rescanmenu", [this] { commands_->rescan(); });
  on("openmenu", [this] { commands_->openscan(); });
  on("savemenu", [this] { commands_->saveas(); });
  on("exitmenu", [this] { close(); });
  on("setupmenu", [this] { commands_->setupmenu(); });
  on("jogmenu", [this] { commands_->jogmenu(); });
  on("viewscanpreviewmenu", [this] { showpreview(); });
  on("viewzoominmenu", [this] { preview_->zoomIn(); });
  on("viewzoomoutmenu", [this] { preview_->zoomOut(); });
  on("viewzoom100menu", [this] { preview_->zoomFit(); });
  on("viewisometricmenu", [this] { preview_->isometric(); });
  on("viewsurfacemenu", [this] { showSurface(); });
  on("aboutmenu", [this] { about(); });
}

QMenu* MainWindow::menu(const QString& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

QAction* MainWindow::entry(const QString& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

void MainWindow::start() {
  // 1 to 3: the caption with the version, and the progress box placed at the
  // middle of the window.
  setWindowTitle(versionCaption());
  // 4 to 6: the configuration (the view's start values come with the Session).
  session_ = std::make_unique<Session>(appFolder_, op_, events_, *progress_,
                                       Session::Options{options_.virtualTime});
  setWindowTitle(QString::fromStdString(session_->caption()));
  Session& s = *session_;
  preview_ = std::make_unique<Preview>(PreviewContext{s.grid, s.view, s.scanState, s.flags, events_},
                                       mdi_);
  commands_ = std::make_unique<ShellCommands>(s, static_cast<ShellWindows&>(*this), *status_,
                                              *preview_);

  // 7: the window, maximised, then the progress box from the window's middle.
  // Its normal geometry is the screen's working area before it is shown:
  // where no window manager maximises it (a bare X server) it still fills the
  // screen, and nothing moves it after it is shown, while a window manager
  // may still be maximising it (a size set then left it larger than the
  // screen, frame and all).
  if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  showMaximized();
  events_.runPending();
  const QRect frame = frameGeometry();
  progress_->move(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
  op_.busyPointer(true);
  progress_->show();
  progress_->repaint();
  // 9 to 15: the probe.
  session_->startProbe();
  op_.busyPointer(false);
  progress_->hide();
  // 16 and 17: the card and the controller.
  session_->startController();
  progress_->hide();
  // Said once, where it stays in view until the first status of a command.
  // The strip shows its start; the whole sentence is its tool tip.
  if (const std::string note = session_->priorityNote(); !note.empty()) {
    status_->showstatus(note);
    status_->setToolTip(QString::fromStdString(note));
  }
}

void MainWindow::fileMenuOpens() {
  const ShellCommands::FileMenu f = commands_->filemenu();
  entries_["scanmenu"]->setEnabled(f.newscan);
  entries_["rescanmenu"]->setEnabled(f.rescan);
  entries_["openmenu"]->setEnabled(f.open);
  entries_["savemenu"]->setEnabled(f.save);
  if (QAction* image = entry("saveviewmenu")) image->setEnabled(surface_ != nullptr);
}

void MainWindow::viewMenuOpens() {
  const bool zoom = commands_->zoomenabled();
  for (const char* name : {"viewzoominmenu", "viewzoomoutmenu", "viewzoom100menu",
                           "viewisometricmenu"})
    entries_[name]->setEnabled(zoom);
}

void MainWindow::about() {
  Session& s = *session_;
  op_.message({aboutText(aboutFacts(versionCaption().toStdString(), s.card, s.probeLibrary,
                                    s.appFolder.string())),
               Buttons::Ok, Icon::Information, 0, {}});
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closed_ || !commands_) {
    event->accept();
    return;
  }
  if (!commands_->queryclose()) {
    event->ignore();
    return;
  }
  commands_->unload();
  closed_ = true;
  event->accept();
  // Every other window goes with the main one.
  QApplication::closeAllWindows();
  QApplication::quit();
}

bool MainWindow::showjog() {
  JogDialog dialog(session_->jogContext(), this);
  dialog.exec();
  return !dialog.closedByAbort();
}
void MainWindow::showsettings() {
  Session& s = *session_;
  const ScanSettingsContext context{s.appFolder, s.settings, s.probe, s.flags, s.newscan, op_,
                                    [this](const std::string& caption) {
                                      session_->setCaption(caption);
                                      setWindowTitle(QString::fromStdString(caption));
                                    }};
  ScanSettingsDialog dialog(context, this);
  dialog.exec();
}
void MainWindow::showpreview() { preview_->show(); }
void MainWindow::requestrefit() {
  preview_->requestrefit();
  if (surface_) surface_->follow(true);
}

SurfaceWindow* MainWindow::surface() const { return surface_; }

void MainWindow::showSurface() {
  if (surface_) {
    mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(surface_->parentWidget()));
    return;
  }
  Session& s = *session_;
  auto* window = new SurfaceWindow(SurfaceContext{s.grid, s.flags, s.scanState}, mdi_);
  surface_ = window;
  QMdiSubWindow* sub = mdi_->addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(window->windowTitle());
  sub->showMaximized();
  // The File menu offers the picture from the first time there is one.
  if (!entry("saveviewmenu")) {
    QMenu* file = menus_["filemenu"];
    QAction* exit = entries_["exitmenu"];
    QAction* a = new QAction("Save View &Image...", file);
    a->setObjectName("saveviewmenu");
    entries_["saveviewmenu"] = a;
    file->insertAction(exit, a);
    file->insertSeparator(exit);
    connect(a, &QAction::triggered, this, &MainWindow::saveViewImage);
  }
}

void MainWindow::saveViewImage() {
  if (!surface_) return;
  const QFileInfo data(QString::fromStdString(session_->dataFileName));
  const QString folder = data.fileName().isEmpty() ? QString::fromStdString(appFolder_.string())
                                                   : data.absolutePath();
  const std::string proposed = data.completeBaseName().isEmpty()
                                   ? std::string()
                                   : data.completeBaseName().toStdString() + ".png";
  const std::optional<std::string> chosen = op_.chooseSaveFile(
      {"Save View Image", "PNG Image (*.png)|*.png", folder.toStdString(), proposed, true});
  if (!chosen || chosen->empty()) return;
  QString name = QString::fromStdString(*chosen);
  if (QFileInfo(name).suffix().isEmpty()) name += ".png";
  // Written beside the old file and put in its place only when complete.
  const QImage image = surface_->image();
  const QString temporary = name + ".tmp";
  std::error_code renamed;
  const bool written = image.save(temporary, "PNG");
  if (written)
    std::filesystem::rename(temporary.toStdString(), name.toStdString(), renamed);
  if (!written || renamed) {
    QFile::remove(temporary);
    op_.message({"Could not save " + name.toStdString(), Buttons::Ok, Icon::Exclamation, 0, {}});
  }
}

}  // namespace qv
