// A Kelvaro main sheet built offscreen in a scratch working directory, with scripted
// prompts and modal runs.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"
#include "tests/support/app.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/qtprompts.h"
#include "uikit/sheet.h"
#include "uikit/testing.h"

namespace kvtest {

inline QApplication& App() { return App("Kelvaro"); }

// A model that passes every check.
inline void MakeValid(sConfiguration& c) {
  sPrinter printer;
  printer.PrinterAETitle = "LASER1";
  printer.PrinterAddress = "printhost";
  printer.PrinterQueue = "lp";
  c.Printers.AddTail(printer);
  sPaper paper;
  paper.Name = "A4";
  paper.SizeX = 595;
  paper.SizeY = 842;
  c.PaperSizes.AddTail(paper);
  c.Layout.PageSize = "A4";
}

// Makes the application (which installs the Qt prompts) before a test's scripted
// prompts are installed over them.
struct WithApp {
  WithApp() { App(); }
};

// A dialog of Kelvaro's tested on its own, with scripted prompts and modal runs.
class DialogTest : public ::testing::Test, private WithApp {
 protected:
  // The end of a modal run whose action pressed the save button (OK): refused with exactly
  // `message` as an error and then cancelled, or, with no message, accepted without a word.
  void ExpectSaveOutcome(int result, const char* message) {
    if (message) {
      EXPECT_EQ(result, uikit::kIdCancel);
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, message);
      EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Error);
    } else {
      EXPECT_EQ(result, uikit::kIdOk);
      EXPECT_TRUE(prompts.messages.empty());
    }
  }

  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
};

class SheetTest : public ::testing::Test, private WithApp {
 protected:
  void SetUp() override {
    sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
    sheet->Create();
  }
  void TearDown() override { sheet.reset(); }

  // "Manual Configuration", then New.
  void New() {
    modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
    ASSERT_TRUE(uikit::Press(*sheet, 1002));
    ASSERT_EQ(sheet->PageCount(), 5);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  kvtest::WorkDir dir;  // the working directory during the test
  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  std::unique_ptr<CKelvaro> sheet;
};

// What the report (dialog 149) showed when it opened.
struct ShownReport {
  bool opened = false;
  std::string text;
  bool restartEnabled = false;
  std::string buttonText;
};

// An action for the report: records it, optionally ticks the restart box, then leaves
// with "Close" or with Esc.
inline uikit::ScriptedModals::Action ReadReport(ShownReport& shown, bool tick = false, bool close = true) {
  return [&shown, tick, close](QDialog& d) {
    shown.opened = true;
    auto* text = uikit::FindControl(d, 1091);
    auto* box = uikit::FindControl(d, 1018);
    auto* button = uikit::FindControl(d, uikit::kIdOk);
    EXPECT_EQ(d.objectName(), "149");
    EXPECT_EQ(d.windowTitle(), "Kelvaro");
    if (text) shown.text = static_cast<uikit::Dialog&>(d).ControlText(1091).toStdString();
    if (box) shown.restartEnabled = box->isEnabled();
    if (button) shown.buttonText = static_cast<uikit::Dialog&>(d).ControlText(uikit::kIdOk).toStdString();
    if (tick) uikit::ClickCheck(d, 1018, true);
    if (close) {
      uikit::Press(d, uikit::kIdOk);
    } else {
      uikit::PressEscape(d);
    }
  };
}

}  // namespace kvtest
