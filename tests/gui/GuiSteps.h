#pragma once
// Steps the window tests take through modal dialogs: wait for one, press its
// buttons, the jog dialog's Zero ALL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "jog/JogDialog.h"

namespace qv::test {

// Runs `act` once a modal dialog of type T is up (checked every 10 ms).
template <typename T>
inline void whenModal(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(d);
    }
  });
  timer->start(10);
}

inline QPushButton* button(QWidget* parent, const char* name) {
  auto* b = parent->findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// The jog step: Zero ALL from the Zero button's popup, then OK (or Cancel).
inline void zeroAllThen(const char* closeWith) {
  whenModal<JogDialog>([closeWith](JogDialog* jog) {
    QTimer::singleShot(0, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QTest::keyClick(menu, Qt::Key_L);  // Zero A&LL
    });
    QTest::mouseClick(button(jog, "Command1_8"), Qt::LeftButton);
    QTest::mouseClick(button(jog, closeWith), Qt::LeftButton);
  });
}

}  // namespace qv::test
