#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <map>
#include <memory>

#include "app/QtEventPump.h"
#include "shell/ShellWindows.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace qv {

class Operator;
class Preview;
class Session;
class ShellCommands;
class StartupProgressBox;
class StatusStripWidget;
class SurfaceWindow;

// The main window (`MDIForm1`): the MDI workspace with the preview, the
// menus (the four described ones and Help), the status strip, start-up and closing. Its commands are the
// shell's (ShellCommands); the window maps menus and dialogs onto them.
class MainWindow final : public QMainWindow, private ShellWindows {
  Q_OBJECT
 public:
  struct Options {
    bool virtualTime = false;  // the simulated machine in its virtual time (tests)
  };
  MainWindow(std::filesystem::path appFolder, Operator& op, Options options);
  ~MainWindow() override;

  // Start-up: the configuration, the window shown, the probe with the
  // progress box, the card and the controller.
  void start();

  Session& session() { return *session_; }
  ShellCommands& commands() { return *commands_; }
  StatusStripWidget* statusStrip() const { return status_; }
  StartupProgressBox* progressBox() const { return progress_.get(); }
  QMdiArea* workspace() const { return mdi_; }
  Preview& preview() { return *preview_; }
  // View > Surface View: opens the surface window, or brings it forward.
  void showSurface();
  // The surface window while it is open, else null.
  SurfaceWindow* surface() const;
  // File > Save View Image...: what the surface window shows, as a PNG.
  void saveViewImage();
  // Help > About Quorvane: the version and the libraries in use.
  void about();
  // A menu or menu entry by its name ("filemenu", "savemenu", ...).
  QMenu* menu(const QString& name) const;
  QAction* entry(const QString& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // ShellWindows
  bool showjog() override;
  void showsettings() override;
  void showpreview() override;
  void requestrefit() override;

  void buildMenus();
  void fileMenuOpens();
  void viewMenuOpens();

  std::filesystem::path appFolder_;
  Operator& op_;
  Options options_;
  QtEventPump events_;
  QMdiArea* mdi_;
  StatusStripWidget* status_;
  std::unique_ptr<StartupProgressBox> progress_;
  std::map<QString, QMenu*> menus_;
  std::map<QString, QAction*> entries_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Preview> preview_;
  std::unique_ptr<ShellCommands> commands_;
  QPointer<SurfaceWindow> surface_;
  bool closed_ = false;
};

}  // namespace qv
