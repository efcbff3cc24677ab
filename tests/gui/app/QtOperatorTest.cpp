// The desktop operator's file dialogs: a name typed without an ending takes
// the selected filter's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "GuiSteps.h"
#include "TempFolder.h"
#include "app/QtOperator.h"
#include "shell/ShellCommands.h"

namespace qv {
namespace {

using test::TempFolder;
using test::whenModal;

TEST(QtOperatorSave, ANameWithoutEndingTakesTheSelectedFiltersEnding) {
  const struct {
    const char* filter;
    int chosenFilter;  // -1: the first, as the dialog opens
    const char* typed;
    const char* returned;
  } cases[] = {
      {ShellCommands::kDataFilter, -1, "first", "first.dat"},
      {ShellCommands::kDataFilter, -1, "first.dat", "first.dat"},
      // An ending of its own is kept, whatever the filter: Save As then
      // tells when it is no format's.
      {ShellCommands::kDataFilter, -1, "first.txt", "first.txt"},
      {ShellCommands::kExportFilter, -1, "noext", "noext.RAW"},
      {ShellCommands::kExportFilter, 3, "noext", "noext.STL"},
      {"PNG Image (*.png)|*.png|All Files (*.*)|*.*", 1, "picture", "picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TempFolder folder;
    QtOperator op;
    whenModal<QFileDialog>([&c](QFileDialog* d) {
      if (c.chosenFilter >= 0) {
        auto* types = d->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->setFocus();
        for (int k = 0; k < c.chosenFilter; ++k) QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(types->currentIndex(), c.chosenFilter);
      }
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(c.typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<std::string> chosen =
        op.chooseSaveFile({"New Scan", c.filter, folder.path().string(), {}, true});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (folder / c.returned).string());
  }
}

}  // namespace
}  // namespace qv
