/*
 * Carries out the Operator interface with modal Qt dialogs, each opened over parent_. Message
 * boxes map the program's icons and button sets onto Qt's and map the clicked button back to an
 * Answer. Text input and the open and save file choosers return nullopt when the operator cancels.
 * Filters given as "description|patterns" pairs go through qtFilter before reaching a file dialog.
 * Strings cross in the local 8-bit encoding in both directions. busyPointer keeps at most one
 * override cursor, tracked in busy_.
 */
#include "app/QtOperator.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qv {

namespace {

// Local 8-bit on the way in, matching toLocal8Bit on every string handed back.
QString q(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

// "Scan Files (*.dat)|*.dat|All|*.*" -> "Scan Files (*.dat);;All (*.*)": Qt takes the
// patterns from the parentheses at the end, so a description that already
// shows them is used as it is.
QString qtFilter(const std::string& filter) {
  const QStringList parts = q(filter).split('|');
  QStringList out;
  // Parts alternate description and patterns. A last description with no patterns after it is
  // dropped: "A|*.a|B" gives three parts and only i = 0 is used.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // Pattern lists separated by ';' become Qt's space-separated form: "*.dat;*.txt" gives "(*.dat
    // *.txt)".
    const QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ') + ")";
    // "Scan Files (*.dat)" already ends with "(*.dat)", so it is kept as it is rather than getting
    // a second copy.
    out << (parts[i].endsWith(patterns) ? parts[i] : parts[i] + " " + patterns);
  }
  return out.join(";;");
}

// "DXF File (*.DXF)" -> "DXF"; empty when the filter's first pattern is not
// one plain ending ("*.*", "*").
QString filterEnding(const QString& filter) {
  // Takes the words after the last '(' and before the next ')'. "DXF File (*.DXF)" gives the
  // single pattern "*.DXF".
  const QStringList patterns =
      filter.section('(', -1).section(')', 0, 0).split(' ', Qt::SkipEmptyParts);
  if (patterns.isEmpty()) return {};
  const QString& first = patterns.first();
  if (!first.startsWith("*.")) return {};
  const QString ending = first.mid(2);
  // "*.*" leaves "*" and gives empty. "*.tar.gz" gives "tar.gz".
  if (ending.isEmpty() || ending.contains('*') || ending.contains('?')) return {};
  return ending;
}

}  // namespace

Answer QtOperator::message(const MessageBox& box) {
  QMessageBox m(parent_);
  m.setText(q(box.text));
  m.setWindowTitle(box.title.empty() ? QStringLiteral("Quorvane") : q(box.title));
  switch (box.icon) {
    case Icon::None: m.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: m.setIcon(QMessageBox::Information); break;
    case Icon::Question: m.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: m.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: m.setIcon(QMessageBox::Critical); break;
  }
  // The order of this list is the one box.defaultButton counts in.
  struct B { QMessageBox::StandardButton qt; Answer a; };
  std::vector<B> buttons;
  switch (box.buttons) {
    case Buttons::Ok: buttons = {{QMessageBox::Ok, Answer::Ok}}; break;
    case Buttons::OkCancel: buttons = {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}}; break;
    case Buttons::YesNo: buttons = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}}; break;
    case Buttons::YesNoCancel:
      buttons = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
      break;
    case Buttons::RetryCancel: buttons = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const auto& b : buttons) all |= b.qt;
  m.setStandardButtons(all);
  // An index outside the list, such as -1, or 2 for Yes/No, leaves Qt's own default button.
  if (box.defaultButton >= 0 && box.defaultButton < static_cast<int>(buttons.size()))
    m.setDefaultButton(buttons[static_cast<size_t>(box.defaultButton)].qt);
  const int r = m.exec();
  // If no listed button matches, the box was closed without one. A single button then counts as
  // Ok, and otherwise the last one counts: Cancel, or No for Yes/No.
  for (const auto& b : buttons)
    if (r == b.qt) return b.a;
  // Closed with Escape or the window's close button.
  return buttons.size() == 1 ? Answer::Ok : buttons.back().a;
}

std::optional<std::string> QtOperator::input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText) {
  bool ok = false;
  const QString t = QInputDialog::getText(parent_, title.empty() ? QStringLiteral("Quorvane") : q(title),
                                          q(prompt), QLineEdit::Normal, q(defaultText), &ok);
  // Cancelling gives nullopt. Accepting an empty field gives an empty string.
  if (!ok) return std::nullopt;
  return t.toLocal8Bit().toStdString();
}

std::optional<std::string> QtOperator::chooseOpenFile(const FileChoice& c) {
  const QString f = QFileDialog::getOpenFileName(parent_, q(c.title), q(c.initialFolder), qtFilter(c.filter));
  // The dialog returns an empty name when cancelled.
  if (f.isEmpty()) return std::nullopt;
  return f.toLocal8Bit().toStdString();
}

std::optional<std::string> QtOperator::chooseSaveFile(const FileChoice& c) {
  QString start = q(c.initialFolder);
  // Folder "/data" and name "a.png" start the dialog at "/data/a.png".
  if (!c.proposedName.empty()) start = start.isEmpty() ? q(c.proposedName) : start + "/" + q(c.proposedName);
  QFileDialog dialog(parent_, q(c.title), start, qtFilter(c.filter));
  dialog.setObjectName("SaveFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!c.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // A name typed without an ending takes the selected filter's.
  dialog.setDefaultSuffix(filterEnding(dialog.selectedNameFilter()));
  // The dialog is the connection's context, so the lambda's reference to it cannot outlive it.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) { dialog.setDefaultSuffix(filterEnding(filter)); });
  // A rejected dialog or one with nothing selected gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString f = dialog.selectedFiles().first();
  if (f.isEmpty()) return std::nullopt;
  return f.toLocal8Bit().toStdString();
}

void QtOperator::beep() { QApplication::beep(); }

// The pointer is either the hourglass or not: a second "on" is not a second
// layer that one "off" would leave behind.
void QtOperator::busyPointer(bool on) {
  if (on == busy_) return;
  busy_ = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

}  // namespace qv
