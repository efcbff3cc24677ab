/*
 * Declares the Qt operator. The parent can be set after construction, so dialogs opened before
 * then, or with a null parent, stand as top-level windows.
 */
#pragma once

#include <QWidget>

#include "platform/Operator.h"

namespace qv {

// The operator of the desktop program: standard Qt dialogs.
class QtOperator final : public Operator {
 public:
  explicit QtOperator(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  Answer message(const MessageBox& box) override;
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) override;
  std::optional<std::string> chooseOpenFile(const FileChoice& choice) override;
  std::optional<std::string> chooseSaveFile(const FileChoice& choice) override;
  void beep() override;
  void busyPointer(bool on) override;

 private:
  // The parent of every dialog this operator opens. It may be null.
  QWidget* parent_;
  // True while this object holds an override cursor of its own.
  bool busy_ = false;
};

}  // namespace qv
