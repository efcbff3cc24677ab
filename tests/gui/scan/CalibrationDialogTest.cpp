// The calibration's dialog over a calibration the test plays: what it says
// first, its progress, Cancel while the strokes run, the result and "Use it".
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "scan/CalibrationDialog.h"

namespace qv {
namespace {

template <typename W>
W* child(QWidget& d, const char* name) {
  W* w = d.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void click(QWidget& d, const char* name) {
  QTest::mouseClick(child<QPushButton>(d, name), Qt::LeftButton);
}

CalibrationResult measured() {
  CalibrationResult r;
  r.latencyMs = 0.34133;
  r.residual = 0.000123;
  r.pairs = 8;
  return r;
}

TEST(CalibrationDialog, SaysWhatToDoThenShowsTheResultToUse) {
  std::vector<int> seen;
  CalibrationDialog d({[&](StatusStrip& progress) {
                         for (float f : {0.25f, 0.5f, 1.0f}) {
                           progress.showprogress(f);
                           seen.push_back(d.findChild<QProgressBar*>("Progress")->value());
                         }
                         return measured();
                       },
                       [] { FAIL() << "nothing to stop"; }});
  d.show();
  const QString intro = child<QLabel>(d, "Text")->text();
  EXPECT_TRUE(intro.contains("Stand the probe over an edge or a slope")) << intro.toStdString();
  EXPECT_FALSE(child<QPushButton>(d, "UseIt")->isEnabled());
  click(d, "Start");
  EXPECT_EQ(seen, (std::vector<int>{250, 500, 1000}));
  EXPECT_EQ(child<QLabel>(d, "Text")->text().toStdString(),
            "Latency: 0.341 ms\n\nThe strokes forward and back differ by 0.00012 in (RMS) there, "
            "over 8 pairs.");
  click(d, "UseIt");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(d.chosen());
  EXPECT_DOUBLE_EQ(*d.chosen(), 0.34133);
}

// Cancel while the strokes run asks them to stop and keeps the dialog, which
// then tells the refusal and offers nothing to use; a second press closes.
TEST(CalibrationDialog, CancelStopsTheStrokesAndARefusalCannotBeUsed) {
  int stops = 0;
  CalibrationDialog* dialog = nullptr;
  CalibrationDialog d({[&](StatusStrip& progress) {
                         progress.showprogress(0.125f);
                         // The operator's click, let in between two strokes.
                         click(*dialog, "Cancel");
                         QTest::keyClick(dialog, Qt::Key_Escape);
                         EXPECT_TRUE(dialog->isVisible());
                         CalibrationResult r;
                         if (stops > 0) r.refusal = kCalibrationCancelled;
                         return r;
                       },
                       [&] { ++stops; }});
  dialog = &d;
  d.show();
  click(d, "Start");
  EXPECT_EQ(stops, 2);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(child<QLabel>(d, "Text")->text().toStdString(), kCalibrationCancelled);
  EXPECT_FALSE(child<QPushButton>(d, "UseIt")->isEnabled());
  EXPECT_EQ(child<QPushButton>(d, "Cancel")->text(), "Close");
  click(d, "Cancel");
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.chosen());
}

}  // namespace
}  // namespace qv
