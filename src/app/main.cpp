// quorvane: the desktop program.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "app/QtOperator.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/AppFolder.h"
#include "servo/AxisTable.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto folder = qv::takeAppFolder(args);

  QMainWindow window;
  window.setCentralWidget(new QMdiArea(&window));
  qv::QtOperator op(&window);
  qv::AxisTable axes;
  qv::ControlSettings control;
  qv::ScanSettings settings;
  qv::loadcontrolsettings(folder, op, axes, control);
  window.setWindowTitle(QString::fromStdString(qv::loadscansettings(folder, op, settings)));
  window.resize(1140, 831);
  window.showMaximized();
  return app.exec();
}
