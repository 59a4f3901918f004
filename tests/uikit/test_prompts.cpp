// The prompts: the scripted double, the fallback, and the Qt implementation driven by a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "test_app.h"
#include "uikit/dialog.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

using namespace uikit;

namespace {

// Constructing a ScriptedPrompts makes it the current prompts and leaving its scope puts the
// previous ones back. The free MessageBox calls and the CurrentPrompts() calls in between
// therefore all reach p, which answers from its queues and records what it was asked, without
// opening a window.
TEST(ScriptedPromptsTest, RecordsAndAnswers) {
  Prompts* before = &CurrentPrompts();
  {
    ScriptedPrompts p;
    EXPECT_EQ(&CurrentPrompts(), &p);
    p.answers = {Answer::Yes};
    EXPECT_EQ(MessageBox("Question?", Icon::Exclamation, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(MessageBox("Again?", Icon::Exclamation, Buttons::YesNo), Answer::No);  // empty queue
    EXPECT_EQ(MessageBox("Done."), Answer::Ok);
    // ASSERT rather than EXPECT, because the lines below index into messages.
    ASSERT_EQ(p.messages.size(), 3u);
    EXPECT_EQ(p.messages[0].text, "Question?");
    EXPECT_EQ(p.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(p.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(p.messages[2].icon, Icon::None);
    EXPECT_EQ(p.messages[2].buttons, Buttons::Ok);
    // The default button is recorded; No counts for Yes/No boxes only.
    p.answers = {Answer::Yes};
    // The queued Yes wins over the default button, which is only recorded. With the queue empty
    // again, the next box gets No.
    EXPECT_EQ(MessageBox("Undo impossible?", Icon::Exclamation, Buttons::YesNo, DefaultButton::No), Answer::Yes);
    EXPECT_EQ(MessageBox("Then?", Icon::Exclamation, Buttons::YesNo, DefaultButton::No), Answer::No);
    EXPECT_EQ(MessageBox("Noted.", Icon::None, Buttons::Ok, DefaultButton::No), Answer::Ok);
    ASSERT_EQ(p.messages.size(), 6u);
    EXPECT_EQ(p.messages[0].defaultButton, DefaultButton::First);
    EXPECT_EQ(p.messages[3].defaultButton, DefaultButton::No);
    EXPECT_EQ(p.messages[3].buttons, Buttons::YesNo);
    EXPECT_EQ(p.messages[4].defaultButton, DefaultButton::No);
    // The Ok box was called with DefaultButton::No but is recorded with First, since it has no No
    // button.
    EXPECT_EQ(p.messages[5].defaultButton, DefaultButton::First);
    p.messages.clear();

    p.files = {"/tmp/a.cfg", ""};
    FileRequest r;
    r.filter = "Configuration files (*.cfg)|*.cfg||";
    std::string path;
    EXPECT_TRUE(CurrentPrompts().ChooseFile(r, path));
    EXPECT_EQ(path, "/tmp/a.cfg");
    EXPECT_FALSE(CurrentPrompts().ChooseFile(r, path));  // "" cancels
    EXPECT_FALSE(CurrentPrompts().ChooseFile(r, path));  // empty queue cancels
    // Cancelled requests are recorded too, so three calls leave three entries.
    EXPECT_EQ(p.fileRequests.size(), 3u);
    EXPECT_EQ(p.fileRequests[0].filter, r.filter);

    // One colour is taken per call. The -1 makes the second call return false and leave c at the
    // first colour, and the call still counts as a request.
    p.colors = {0x00112233, -1};
    uint32_t c = 0;
    EXPECT_TRUE(CurrentPrompts().ChooseColor(c));
    EXPECT_EQ(c, 0x00112233u);
    EXPECT_FALSE(CurrentPrompts().ChooseColor(c));
    EXPECT_EQ(c, 0x00112233u);
    EXPECT_EQ(p.colorRequests, 2);
    {
      // Doubles nest: the end of the inner one must bring back p, not the prompts that were
      // current before the test.
      ScriptedPrompts nested;
      EXPECT_EQ(&CurrentPrompts(), &nested);
    }
    EXPECT_EQ(&CurrentPrompts(), &p);
  }
  EXPECT_EQ(&CurrentPrompts(), before);
}

// The input is a list of caption|pattern pairs closed by "||". Each caption is kept, its pattern
// follows in parentheses, and pairs are joined with ";;". Every letter of a pattern becomes a
// two-case class, cfg giving [cC][fF][gG], so that CONFIG.CFG matches where names are compared
// case-sensitively. "*.*" becomes "*", which also matches names without a dot.
TEST(QtPromptsTest, FilterTranslation) {
  EXPECT_EQ(QtNameFilters("Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||"),
            "Configuration files (*.cfg) (*.[cC][fF][gG]);;All Files (*.*) (*)");
  EXPECT_EQ(QtNameFilters("Bitmap Files (*.bmp)|*.bmp||"), "Bitmap Files (*.bmp) (*.[bB][mM][pP])");
  // Several patterns in one entry are separated by ";" on the way in and by a space on the way
  // out.
  EXPECT_EQ(QtNameFilters("Pictures|*.bmp;*.png||"), "Pictures (*.[bB][mM][pP] *.[pP][nN][gG])");
  EXPECT_EQ(QtNameFilters(""), "");
}

// A colour ref keeps red in the lowest byte, then green, then blue: 0x11, 0x22, 0x33 pack to
// 0x00332211. The three values differ so that swapped channels would show.
TEST(QtPromptsTest, ColorRefs) {
  EXPECT_EQ(ColorRefFromRgb(0x11, 0x22, 0x33), 0x00332211u);
  int r, g, b;
  RgbFromColorRef(0x00332211u, r, g, b);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
}

// Acts on the modal window Qt opens (polling, since it appears inside exec()).
void WhenModalOpens(std::function<void(QWidget*)> act) {
  // On the heap because it must outlive this function: the caller goes on to a blocking call, and
  // the timer fires inside that call's event loop. Call this before opening the window, once for
  // each window.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // The timer pointer and act are captured by value, as both parameters are gone when the first
  // tick comes. What act itself refers to must live until the window has closed.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* w = QApplication::activeModalWidget();
    // Nothing to act on yet, so the next tick, 10 ms later, looks again.
    if (!w || !w->isVisible()) return;
    // Stopped before act runs, so that an act which processes events cannot be entered a second
    // time. The deletion is deferred because this code runs inside the timer's own signal.
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

struct QtPromptsFixture : ::testing::Test {
  void SetUp() override { uikit_test::App(); }
  // GoogleTest constructs the fixture before it calls SetUp(), so this object is made before this
  // fixture's App() call. The name is the window title the message box test expects.
  QtPrompts prompts{"Sample Program"};
};

// The box can be inspected only while MessageBox() blocks, so the lambda copies its properties
// into locals and the checks follow after the call returns.
TEST_F(QtPromptsFixture, MessageBoxTitleIconAndButtons) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  WhenModalOpens([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    // A failed ASSERT returns from the lambda only, which keeps the null box from being used
    // below.
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    // The click ends exec(), so everything to be read from the box is read before it.
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(prompts.MessageBox("Do you really want to close?\n", Icon::Exclamation, Buttons::YesNo), Answer::No);
  EXPECT_EQ(title, QStringLiteral("Sample Program"));
  EXPECT_EQ(text, QStringLiteral("Do you really want to close?\n"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(buttons, int(QMessageBox::Yes | QMessageBox::No));

  WhenModalOpens([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    icon = box->icon();
    buttons = box->standardButtons();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(prompts.MessageBox("Failed.", Icon::Error, Buttons::Ok), Answer::Ok);
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, int(QMessageBox::Ok));

  // The two icons not covered above. Each round needs its own WhenModalOpens, since a timer serves
  // one window and is then gone.
  for (auto [ours, theirs] : {std::pair{Icon::None, QMessageBox::NoIcon}, std::pair{Icon::Information, QMessageBox::Information}}) {
    WhenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      icon = box->icon();
      box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompts.MessageBox("?", ours, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(icon, theirs);
  }
}

TEST_F(QtPromptsFixture, SaveDiscardCancelAnswersWithTheButtonAndEscCancels) {
  struct Case {
    QMessageBox::StandardButton press;  // NoButton: the Esc key
    Answer answer;
  };
  for (const Case& c : {Case{QMessageBox::Save, Answer::Save}, Case{QMessageBox::Discard, Answer::Discard},
                        Case{QMessageBox::Cancel, Answer::Cancel}, Case{QMessageBox::NoButton, Answer::Cancel}}) {
    SCOPED_TRACE(c.press);
    QStringList texts;
    QString byDefault;
    WhenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      // Qt may put an "&" mnemonic mark into button texts, so it is removed before comparing.
      for (QAbstractButton* b : box->buttons()) texts << b->text().remove(QChar('&'));
      if (box->defaultButton()) byDefault = box->defaultButton()->text().remove(QChar('&'));
      // The key goes to the box itself, which must turn it into Cancel without a button being
      // clicked.
      if (c.press == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
      else box->button(c.press)->click();
    });
    EXPECT_EQ(prompts.MessageBox("Save the changed work?", Icon::Exclamation, Buttons::SaveDiscardCancel), c.answer);
    // The order of the buttons depends on the platform's style, so only the set of texts is
    // compared.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Cancel", "Discard", "Save"}));
    EXPECT_EQ(byDefault, QStringLiteral("Save"));
  }
}

// With nothing queued the double answers with the refusing choice of the button set, the same
// value NoAnswer() gives: Cancel here, No for Yes/No.
TEST(ScriptedPromptsTest, SaveDiscardCancelIsRecordedAndCancelledWhenNotAnswered) {
  ScriptedPrompts p;
  p.answers = {Answer::Discard};
  EXPECT_EQ(MessageBox("Save?", Icon::Exclamation, Buttons::SaveDiscardCancel), Answer::Discard);
  EXPECT_EQ(MessageBox("Save?", Icon::Exclamation, Buttons::SaveDiscardCancel), Answer::Cancel);
  ASSERT_EQ(p.messages.size(), 2u);
  EXPECT_EQ(p.messages[1].buttons, Buttons::SaveDiscardCancel);
  EXPECT_EQ(NoAnswer(Buttons::SaveDiscardCancel), Answer::Cancel);
  EXPECT_EQ(NoAnswer(Buttons::YesNo), Answer::No);
}

// Enter presses the default button: Yes unless the question asks for No.
TEST_F(QtPromptsFixture, EnterPressesTheDefaultButton) {
  for (DefaultButton def : {DefaultButton::First, DefaultButton::No}) {
    QString focused;
    WhenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      // Holds the text of the default button, which is the one Enter should press.
      if (box->defaultButton()) focused = box->defaultButton()->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    // First goes through the plain call and must give Yes; No goes through MessageBoxDefaultNo and
    // must give No.
    const Answer answer = def == DefaultButton::No
                              ? prompts.MessageBoxDefaultNo("Restore?", Icon::Exclamation)
                              : prompts.MessageBox("Restore?", Icon::Exclamation, Buttons::YesNo);
    EXPECT_EQ(answer, def == DefaultButton::No ? Answer::No : Answer::Yes);
    EXPECT_EQ(focused.remove(QChar('&')), def == DefaultButton::No ? QStringLiteral("No") : QStringLiteral("Yes"));
  }
}

// Whatever window a keyboard user opens from a window, the focus comes back to where it was
// when it closes, also where no window manager gives the activation back (as on this platform,
// where nothing activates a window unless asked).
TEST_F(QtPromptsFixture, TheFocusComesBackToTheWindowAPromptOrDialogWasOpenedFrom) {
  DialogTemplate t(994, "Owner", 120, 60);
  t.controls = {CheckBox(1001, "Gray", 5, 5, 50, 10), CheckBox(1002, "Color", 5, 20, 50, 10),
                PushButton(kIdCancel, "Cancel", 65, 40, 50, 14)};
  Dialog owner(t);
  owner.Create();
  owner.activateWindow();
  // Activation arrives asynchronously, and QApplication::focusWidget() reports a widget only in
  // the active window, so the focus is set after this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  // Controls carry their id as object name. The second check box is used so that a focus merely
  // reset to the first control would fail.
  QWidget* color = owner.findChild<QCheckBox*>(QStringLiteral("1002"));
  ASSERT_NE(color, nullptr);
  color->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), color);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each entry blocks until its window closes, and Escape must close every one of them, including
  // the child dialog that has only an OK button.
  const std::vector<std::pair<const char*, std::function<void()>>> opens = {
      {"message box", [&] { prompts.MessageBox("Saved.", Icon::Information, Buttons::Ok); }},
      {"question", [&] { prompts.MessageBoxDefaultNo("Restore?", Icon::Exclamation); }},
      {"file chooser",
       [&] {
         FileRequest request;
         request.open = true;
         // The file need not exist: the chooser is cancelled, and the name only gives it a
         // starting point in the temporary directory.
         request.initialName = dir.path().toStdString() + "/none.cfg";
         std::string path;
         prompts.ChooseFile(request, path);
       }},
      {"dialog",
       [&] {
         DialogTemplate c(993, "Child", 80, 40);
         c.controls = {DefPushButton(kIdOk, "OK", 5, 20, 30, 14)};
         Dialog child(c, &owner);
         child.DoModal();
       }},
  };
  for (const auto& [what, open] : opens) {
    SCOPED_TRACE(what);
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    open();
    // Lets pending activation and focus events arrive before the state is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &owner);
    EXPECT_EQ(QApplication::focusWidget(), color);
  }
}

TEST_F(QtPromptsFixture, SaveAsAddsTheDefaultExtension) {
  QTemporaryDir dir;
  QString filters, selectedFilter, title;
  // Starts as the opposite of the expected value, so the check at the end also proves that the
  // lambda ran.
  bool confirm = true;
  WhenModalOpens([&](QWidget* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    title = fd->windowTitle();
    filters = fd->nameFilters().join(QStringLiteral(";;"));
    confirm = !fd->testOption(QFileDialog::DontConfirmOverwrite);
    EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
    fd->selectFile(dir.filePath(QStringLiteral("myconfig")));
    // QFileDialog declares accept() protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(fd, "accept");
  });
  FileRequest r;
  r.open = false;
  r.filter = "Config files (*.cfg)|*.cfg|All files (*.*)|*.*||";
  // Given without a dot here; the chosen "myconfig" has no extension and comes back as
  // "myconfig.cfg".
  r.defaultExtension = "cfg";
  r.initialName = "config";
  std::string path;
  ASSERT_TRUE(prompts.ChooseFile(r, path));
  EXPECT_EQ(QString::fromStdString(path), dir.filePath(QStringLiteral("myconfig.cfg")));
  EXPECT_EQ(title, QStringLiteral("Save As"));
  EXPECT_EQ(filters, QStringLiteral("Config files (*.cfg) (*.[cC][fF][gG]);;All files (*.*) (*)"));
  EXPECT_FALSE(confirm);  // no overwrite prompt unless asked
}

TEST_F(QtPromptsFixture, OpenWithAnInitialPathAndFileMustExist) {
  QTemporaryDir dir;
  // The file is really created, because a dialog in ExistingFile mode does not accept a name that
  // is not there.
  QFile f(dir.filePath(QStringLiteral("CONFIG.CFG")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QString directory;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  WhenModalOpens([&](QWidget* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    directory = fd->directory().absolutePath();
    mode = fd->fileMode();
    fd->selectFile(dir.filePath(QStringLiteral("CONFIG.CFG")));
    QMetaObject::invokeMethod(fd, "accept");
  });
  FileRequest r;
  r.open = true;
  r.filter = "Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||";
  // A leading dot is accepted as well. The chosen name already has an extension, so CONFIG.CFG
  // comes back unchanged.
  r.defaultExtension = ".cfg";
  r.initialName = dir.filePath(QStringLiteral("CONFIG.CFG")).toStdString();
  r.fileMustExist = true;
  std::string path;
  ASSERT_TRUE(prompts.ChooseFile(r, path));
  EXPECT_EQ(QString::fromStdString(path), dir.filePath(QStringLiteral("CONFIG.CFG")));
  // The chooser must open in the folder part of initialName.
  EXPECT_EQ(directory, QDir(dir.path()).absolutePath());
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST_F(QtPromptsFixture, CancelledChooserGivesFalse) {
  WhenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  FileRequest r;
  r.filter = "All Files (*.*)|*.*||";
  // A non-empty start value shows that cancelling leaves the caller's path alone.
  std::string path = "unchanged";
  EXPECT_FALSE(prompts.ChooseFile(r, path));
  EXPECT_EQ(path, "unchanged");
}

// Checks both directions of the conversion: the caller's colour ref preselects the dialog's
// colour, and the chosen colour comes back as a ref. Red 0x10, green 0x20, blue 0x30 return as
// 0x00302010, which the cancelled second call must not change.
TEST_F(QtPromptsFixture, ColorChooserUsesColorRefs) {
  QColor initial;
  WhenModalOpens([&](QWidget* w) {
    auto* cd = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(cd, nullptr);
    initial = cd->currentColor();
    cd->setCurrentColor(QColor(0x10, 0x20, 0x30));
    cd->accept();
  });
  uint32_t color = 0x00FF8000;  // blue 0xFF, green 0x80, red 0x00
  ASSERT_TRUE(prompts.ChooseColor(color));
  EXPECT_EQ(initial, QColor(0x00, 0x80, 0xFF));
  EXPECT_EQ(color, 0x00302010u);
  WhenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(prompts.ChooseColor(color));
  EXPECT_EQ(color, 0x00302010u);
}

TEST_F(QtPromptsFixture, InstallMakesThemCurrent) {
  Prompts* before = &CurrentPrompts();
  QtPrompts& installed = InstallQtPrompts("Other Program");
  EXPECT_EQ(&CurrentPrompts(), &installed);
  EXPECT_EQ(ProgramName(), "Other Program");
  EXPECT_EQ(installed.ProgramName(), "Other Program");
  // Puts the earlier prompts back for the tests that follow. If the earlier ones are the very
  // object that was just installed, null is passed instead.
  SetPrompts(before == &installed ? nullptr : before);
}

}  // namespace
