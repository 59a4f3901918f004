// Lumetra's main dialog built offscreen, with scripted prompts and modal runs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumetra/app/lumetra_dlg.h"
#include "tests/lumetra/app/lumetra_app.h"
#include "tests/support/files.h"
#include "tests/support/images.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

namespace lumetra_test {

using kvtest::CountColor;
using kvtest::ReadFile;
using kvtest::WriteFile;

// The messages shown, as texts.
inline std::vector<std::string> Texts(const uikit::ScriptedPrompts& prompts) {
  std::vector<std::string> texts;
  for (const auto& m : prompts.messages) texts.push_back(m.text);
  return texts;
}

// The load or save dialog: ticks the given rows and types their paths, then presses `button`.
inline uikit::ScriptedModals::Action FillCurveFiles(std::vector<std::pair<int, std::string>> rows,
                                                    int button = 1) {
  return [rows, button](QDialog& d) {
    const int checks[5] = {1003, 1004, 1005, 1006, 1007};
    const int edits[5] = {1013, 1014, 1015, 1016, 1018};
    for (const auto& [slot, path] : rows) {
      uikit::ClickCheck(d, checks[slot], true);
      uikit::TypeText(d, edits[slot], QString::fromStdString(path));
    }
    uikit::Press(d, button);
  };
}

class LumetraDlgTest : public ::testing::Test, private WithApp {
 protected:
  void SetUp() override {
    dlg = std::make_unique<CLumetraDlg>();
    dlg->Create();
  }
  void TearDown() override { dlg.reset(); }

  CCurveCtrl& Editor() { return *dlg->CurveCtrl; }
  CCurve& Curve(int slot) { return *dlg->CurveCtrl->Curves[static_cast<size_t>(slot)]; }

  // Colour model Color with the colours processed separately, channel 0..2.
  void SeparateChannel(int channel) {
    uikit::ClickRadio(*dlg, 1001);
    if (!dlg->IsChecked(1003)) uikit::ClickCheck(*dlg, 1003, true);
    uikit::ChooseItem(*dlg, 1002, channel);
  }

  // Paints the editor, which hands the active curve to the preview.
  void PaintEditor() { (void)Editor().grab(); }

  // A real mouse event to the editor at a client position (the editor adds its border).
  void SendToEditor(QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF local(client.x() + CCurveCtrl::kBorder, client.y() + CCurveCtrl::kBorder);
    QMouseEvent event(type, local, Editor().mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&Editor(), &event);
  }

  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  std::unique_ptr<CLumetraDlg> dlg;
};

}  // namespace lumetra_test
