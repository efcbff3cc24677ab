// quorvane: the desktop program.
#include <QApplication>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/QtOperator.h"
#include "platform/AppFolder.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  // takeAppFolder gets the arguments after the program name; an empty folder ends the run with
  // exit code 2 before any window exists.
  const auto folder = qv::takeAppFolder(args);
  if (folder.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", qv::kNoAppFolder);
    return 2;
  }
  qv::QtOperator op;
  qv::MainWindow window(folder, op, {});
  op.setParent(&window);
  window.start();
  return app.exec();
}
