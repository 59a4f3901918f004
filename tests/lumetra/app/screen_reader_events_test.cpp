// What a screen reader is told while the curve editor is used from the keyboard: Lumetra's main
// dialog on a virtual display of its own, its accessibility bus heard by a listener as a screen
// reader listens (atspi/listener.py). Run by tests/support/at-spi-session.sh, which skips the test
// when the tools are missing.
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumetra/app/lumetra_dlg.h"
#include "tests/lumetra/app/lumetra_app.h"

namespace lumetra_test {
namespace {

// One event as the listener prints it.
struct Heard {
  std::string kind, role, name, value, description;
};

class ScreenReaderEvents : public ::testing::Test, private WithApp {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run by tests/support/at-spi-session.sh";
    listener_.setProgram(QStringLiteral("/usr/bin/python3"));
    listener_.setArguments({QStringLiteral(KV_SOURCE_DIR "/tests/lumetra/app/atspi/listener.py"),
                            QApplication::applicationName()});
    listener_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener_.start();
    ASSERT_TRUE(listener_.waitForStarted(10000));
    ASSERT_TRUE(Until([&] { return ready_; }, 20000)) << "the listener did not start";
    dlg_ = std::make_unique<CLumetraDlg>();
    dlg_->Create();
    dlg_->activateWindow();
    QApplication::setActiveWindow(dlg_.get());
  }
  void TearDown() override {
    dlg_.reset();
    listener_.kill();
    listener_.waitForFinished(5000);
  }

  // Runs the event loop, reading what the listener heard, until `done` or the time is up.
  bool Until(const std::function<bool()>& done, int milliseconds = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      listener_.waitForReadyRead(20);
      while (listener_.canReadLine()) {
        const QString line = QString::fromUtf8(listener_.readLine()).chopped(1);
        if (line == QStringLiteral("ready")) {
          ready_ = true;
          continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5)
          heard_.push_back({f[0].toStdString(), f[1].toStdString(), f[2].toStdString(), f[3].toStdString(),
                            f[4].toStdString()});
      }
    }
    return true;
  }
  // Waits for an event of this kind for the slider of this name; the first one heard since the
  // last wait.
  const Heard* Hear(const std::string& kind, const std::string& name) {
    const Heard* found = nullptr;
    Until([&] {
      for (size_t i = next_; i < heard_.size() && !found; ++i) {
        if (heard_[i].kind == kind && heard_[i].name == name) {
          found = &heard_[i];
          next_ = i + 1;
        }
      }
      return found != nullptr;
    });
    return found;
  }
  bool HeardAny(const std::string& kind, const std::string& name) const {
    for (const Heard& h : heard_)
      if (h.kind == kind && h.name == name) return true;
    return false;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dlg_->CurveCtrl.get(), key, modifiers);
  }

  QProcess listener_;
  bool ready_ = false;
  std::vector<Heard> heard_;
  size_t next_ = 0;
  std::unique_ptr<CLumetraDlg> dlg_;
};

TEST_F(ScreenReaderEvents, TheSelectedKeyPointAndEachLevelItTakesAreTold) {
  CCurveCtrl& editor = *dlg_->CurveCtrl;
  // The bus tells the program which events a listener wants only a moment after it listens:
  // the focus goes to the editor until that is heard.
  const Heard* first = nullptr;
  for (int attempt = 0; attempt < 50 && !first; ++attempt) {
    dlg_->Control(1)->setFocus(Qt::TabFocusReason);
    editor.setFocus(Qt::TabFocusReason);
    Until([&] { return HeardAny("focus", "key point 1 of 2, output"); }, 400);
    if (HeardAny("focus", "key point 1 of 2, output")) first = Hear("focus", "key point 1 of 2, output");
  }
  ASSERT_NE(first, nullptr) << "the selected key point's output level takes the focus";
  EXPECT_EQ(first->role, "slider");
  EXPECT_EQ(first->value, "0");

  Key(Qt::Key_Right);  // the last key point
  const Heard* last = Hear("focus", "key point 2 of 2, output");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value, "255");
  Key(Qt::Key_Down);
  const Heard* down = Hear("value", "key point 2 of 2, output");
  ASSERT_NE(down, nullptr) << "each step is told";
  EXPECT_EQ(down->value, "254");
  EXPECT_TRUE(HeardAny("value", "Gray")) << "the editor's own value follows the selected output";

  // A key point added: the sliders are made anew and the new one has the focus.
  Key(Qt::Key_Left);
  Key(Qt::Key_Insert);
  const Heard* added = Hear("focus", "key point 2 of 3, output");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->value, std::to_string(editor.SelectedOutput()));

  // The input level: its own slider.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  const Heard* input = Hear("focus", "key point 2 of 3, input");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->value, "128");
  Key(Qt::Key_Right, Qt::ShiftModifier);
  const Heard* step = Hear("value", "key point 2 of 3, input");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->value, "129");

  // The last key point pulled below the middle one: the curve falls, and the focus lands anew on
  // the output, with the note as its description.
  Key(Qt::Key_End);
  ASSERT_NE(Hear("focus", "key point 3 of 3, output"), nullptr);
  for (int i = 0; i < 14; ++i) Key(Qt::Key_PageDown);
  const Heard* falling = Hear("focus", "key point 3 of 3, output");
  ASSERT_NE(falling, nullptr);
  EXPECT_EQ(falling->description,
            "The curve falls between input 129 and 255: these levels come out in reverse order.");
}

}  // namespace
}  // namespace lumetra_test
