#pragma once

#include <QDialog>
#include <array>

#include "jog/JogContext.h"
#include "jog/JogController.h"
#include "jog/JogView.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qv {

// The jog dialog (`jogform`): the controls at their design places and their
// wiring to the JogController and its parts, which hold the rules. Shown modally with
// exec(); it ends through OK, Cancel, F10 or the servo layer's abortall.
class JogDialog final : public QDialog, private JogView {
  Q_OBJECT

 public:
  JogDialog(const JogContext& context, QWidget* parent = nullptr);
  ~JogDialog() override;

  // Closed by abortall after a controller fault: New Scan does not go on.
  bool closedByAbort() const { return controller_.closedByAbort(); }

  // One tick of the position readout (Timer1) and of the probe readout (Timer2).
  void showPositions();
  void showProbe();

  void done(int result) override;
  // No control box: Esc is the stop key, and the dialog ends only through
  // its own exits.
  void reject() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // JogView
  void stateChanged() override;
  void focusSink() override;
  JogMenuItem chooseFromMenu(JogMenu menu) override;
  std::string positionText(int box) override;
  void setPositionText(int box, const std::string& text) override;
  void closeDialog() override;

  void build();
  QMenu* makeMenu(const char* title,
                  std::initializer_list<std::pair<const char*, JogMenuItem>> items);
  bool keyEvent(QObject* watched, QEvent* event);
  bool mouseEvent(QObject* watched, QEvent* event);
  int command1Index(QObject* o) const;

  JogController controller_;

  QGroupBox* frame_ = nullptr;
  std::array<QLineEdit*, 4> position_{};        // X, Y, Z, A (text1(0), (1), (2), (7))
  QLineEdit* speed_ = nullptr;                  // Text2
  QLineEdit* step_ = nullptr;                   // Text3
  std::array<QPushButton*, 2> speedButtons_{};  // Command2(0) "-", (1) "+"
  std::array<QPushButton*, 2> stepButtons_{};   // Command3(0) "-", (1) "+"
  std::array<QPushButton*, JogPanel::kButtons> command1_{};
  QRadioButton* continuous_ = nullptr;
  QRadioButton* notcontinuous_ = nullptr;
  std::array<QPushButton*, 4> power_{};  // Command4
  QLineEdit* coarse_ = nullptr;          // Text6
  QLineEdit* fine_ = nullptr;            // finepower
  QFrame* bar_ = nullptr;                // Shape1
  QFrame* marker_ = nullptr;             // Line1
  QLabel* reading_ = nullptr;            // Label8
  QLabel* lensMin_ = nullptr;            // Label6
  QLabel* lensMax_ = nullptr;            // Label5
  QLabel* quality_ = nullptr;            // Label7
  QLineEdit* status_ = nullptr;          // text5
  QLabel* warning_ = nullptr;            // Label10
  QPushButton* cancel_ = nullptr;        // Command5
  QPushButton* exit_ = nullptr;          // ExitJog
  QWidget* sink_ = nullptr;              // Text4
  QTimer* positionTimer_ = nullptr;      // Timer1
  QTimer* probeTimer_ = nullptr;         // Timer2
  QMenu* homemenu_ = nullptr;
  QMenu* zeromenu_ = nullptr;
  QMenu* gotomenu_ = nullptr;
  bool entryShown_ = false;
};

}  // namespace qv
