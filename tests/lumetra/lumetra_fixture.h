// Lumetra's main dialog built offscreen, with scripted prompts and modal runs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lumetra/app/lumetra_dlg.h"
#include "lumetra/res/resources.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

namespace lumetra_test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "lumetra_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // offscreen unless told otherwise
    auto* a = new QApplication(argc, argv);
    uikit::InitApplication(*a, "Lumetra");
    lumetra::RegisterResources();
    return a;
  }();
  return *app;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Pixels of an image equal to rgb (0x00RRGGBB).
inline int CountRgb(const QImage& image, QRgb rgb) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

// Makes the application (which installs the Qt prompts) before a test's scripted prompts
// are installed over them.
struct WithApp {
  WithApp() { App(); }
};

// The messages shown, as texts.
inline std::vector<std::string> Texts(const uikit::ScriptedPrompts& prompts) {
  std::vector<std::string> texts;
  for (const auto& m : prompts.messages) texts.push_back(m.text);
  return texts;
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
  // A real mouse event to the dialog's own background at a dialog position.
  void SendToDialog(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF local(pos);
    QMouseEvent event(type, local, dlg->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &event);
  }

  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  std::unique_ptr<CLumetraDlg> dlg;
};

}  // namespace lumetra_test
