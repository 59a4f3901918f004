// gallery [--strict] [--walk] [--program NAME] [--fit-screen WxH [--fit-program NAME]...]
//         [--reading-order-skip PROGRAM:ID]... OUTPUT_DIRECTORY
//
// Renders every dialog, property page and wizard page that the programs register (see
// uikit/templates.h) offscreen to OUTPUT_DIRECTORY/<program>-<id>-<caption>.png, and the message
// boxes they register to <program>-message-<name>.png. A template
// is rendered through its real class when its program registers a factory for it, otherwise
// from the template alone. Each window is also checked with the text-fit check.
//
// Each window is also checked for what a screen reader gets (uikit::AccessibilityProblems) and
// walked with the Tab key (uikit::KeyboardWalkProblems), which must follow the reading order of
// what is seen (uikit::ReadingOrderProblems; --reading-order-skip leaves a template of a program
// out of that); --walk prints the order of the walk.
//
// With --fit-screen, every window (of the programs named by --fit-program, or of all) must fit a
// screen of W x H device pixels at the scale factor it runs with, a title bar of 32 logical pixels
// included, so that no button lies off the screen; a window that fits by scrolling what it holds
// must scroll to all of it.
//
// Every dialog and page of a window is also checked for control ids its class exchanges or
// handles but its template lacks (uikit::Dialog::UnknownControlIds, and what the exchanges met
// while the window was made: uikit::ControlIdMismatches).
//
// Exit status: 0 when every window was built (and, with --strict, every text fits, every window
// reads well, is walked without a problem and uses only ids its template has); 1 otherwise.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uikit/dialog.h"
#include "uikit/qtprompts.h"
#include "uikit/sheet.h"
#include "uikit/templates.h"
#include "uikit/textfit.h"
#include "uikit/testing.h"
#include "uikit/window_checks.h"

namespace gallery {
void RegisterAll();  // generated: calls each program's registration functions
}

namespace {

QString FileName(const uikit::Module& m, const uikit::DialogTemplate& t) {
  QString caption = QString::fromStdString(t.caption);
  caption.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("_"));
  caption.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
  return QStringLiteral("%1-%2-%3.png").arg(QString::fromStdString(m.Name())).arg(t.id).arg(caption);
}

const char* KindName(uikit::TemplateKind k) {
  switch (k) {
    case uikit::TemplateKind::Dialog: return "dialog";
    case uikit::TemplateKind::Page: return "page";
    case uikit::TemplateKind::WizardPage: return "wizard page";
  }
  return "?";
}

// Makes the window of one template: the program's factory, or the template alone.
std::unique_ptr<QWidget> Make(const uikit::Module& m, const uikit::DialogTemplate& t, bool& real) {
  std::unique_ptr<QWidget> w;
  if (const uikit::GalleryFactory* f = m.Factory(t.id)) {
    w = (*f)();
    if (!w) throw std::runtime_error("the factory returned nothing");
    real = true;
  } else {
    w = std::make_unique<uikit::Dialog>(t);
    real = false;
  }
  if (auto* sheet = qobject_cast<uikit::PropertySheet*>(w.get())) {
    if (!sheet->IsCreated()) sheet->Create();
  } else if (auto* d = qobject_cast<uikit::Dialog*>(w.get())) {
    if (!d->IsCreated()) d->Create();
  }
  w->show();
  QApplication::processEvents();
  return w;
}

// What keeps the window from fitting a screen of `screen` device pixels with a title bar, or from
// showing all it holds there: a window larger than the screen, or one whose scrolled content (a
// window that fits the screen by scrolling) cannot be scrolled to all of it. Empty when it fits.
std::vector<std::string> OffScreen(const QWidget& window, const QSize& screen) {
  std::vector<std::string> problems;
  constexpr int kTitleBar = 32;  // logical pixels
  const double scale = window.devicePixelRatioF();
  const QSize needed(static_cast<int>(window.width() * scale + 0.5),
                     static_cast<int>((window.height() + kTitleBar) * scale + 0.5));
  if (needed.width() > screen.width() || needed.height() > screen.height())
    problems.push_back("the window with its title bar is " + std::to_string(needed.width()) + " x " +
                       std::to_string(needed.height()) + " pixels, larger than a screen of " +
                       std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
  QList<QScrollArea*> areas = window.findChildren<QScrollArea*>();
  for (const QScrollArea* area : areas) {
    const QWidget* content = area->widget();
    if (!content || !area->isVisibleTo(&window)) continue;
    const QSize shown = area->viewport()->size();
    const int hiddenX = content->width() - shown.width();
    const int hiddenY = content->height() - shown.height();
    if (hiddenX > area->horizontalScrollBar()->maximum() || hiddenY > area->verticalScrollBar()->maximum())
      problems.push_back("the scrolled content is " + std::to_string(content->width()) + " x " +
                         std::to_string(content->height()) + " but shows " + std::to_string(shown.width()) + " x " +
                         std::to_string(shown.height()) + " and cannot be scrolled to the rest");
  }
  return problems;
}

// The ids the window's dialogs and pages use that their templates lack.
std::vector<std::string> UnknownIds(QWidget& window) {
  std::vector<std::string> problems = uikit::ControlIdMismatches();
  QList<uikit::Dialog*> dialogs = window.findChildren<uikit::Dialog*>();
  if (auto* d = qobject_cast<uikit::Dialog*>(&window)) dialogs.prepend(d);
  for (uikit::Dialog* d : dialogs)
    for (std::string& p : d->UnknownControlIds()) problems.push_back(std::move(p));
  return problems;
}

// The title of a program's message boxes: its name as the program shows it ("kelvaro" -> "Kelvaro").
std::string ProgramTitle(const uikit::Module& m) {
  std::string title = m.Name();
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  uikit::InitApplication(app, "gallery");
  uikit::ScriptedPrompts prompts;  // nothing a window shows while it is made may block

  bool strict = false;
  bool printWalk = false;
  QSize screen;            // --fit-screen: the device pixels every window must fit
  QStringList fitPrograms;  // --fit-program: the programs checked (none named: all)
  std::map<std::string, std::vector<int>> readingOrderSkip;  // --reading-order-skip PROGRAM:ID
  QString only;
  QString out;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--strict")) strict = true;
    else if (args[i] == QStringLiteral("--walk")) printWalk = true;
    else if (args[i] == QStringLiteral("--program") && i + 1 < args.size()) only = args[++i];
    else if (args[i] == QStringLiteral("--fit-program") && i + 1 < args.size()) fitPrograms << args[++i];
    else if (args[i] == QStringLiteral("--reading-order-skip") && i + 1 < args.size()) {
      const QStringList at = args[++i].split(QChar(':'));
      if (at.size() == 2) readingOrderSkip[at[0].toStdString()].push_back(at[1].toInt());
    }
    else if (args[i] == QStringLiteral("--fit-screen") && i + 1 < args.size()) {
      const QStringList wh = args[++i].split(QChar('x'));
      if (wh.size() == 2) screen = QSize(wh[0].toInt(), wh[1].toInt());
    }
    else out = args[i];
  }
  if (out.isEmpty()) {
    std::fprintf(stderr,
                 "usage: gallery [--strict] [--walk] [--program NAME] [--fit-screen WxH [--fit-program NAME]...] "
                 "[--reading-order-skip PROGRAM:ID]... OUTPUT_DIRECTORY\n");
    return 2;
  }
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "gallery: cannot make %s\n", qPrintable(out));
    return 1;
  }

  try {
    gallery::RegisterAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: registering the resources failed: %s\n", e.what());
    return 1;
  }

  int written = 0, failed = 0, unfit = 0, unusable = 0;
  for (uikit::Module* m : uikit::Modules()) {
    if (!only.isEmpty() && QString::fromStdString(m->Name()) != only) continue;
    for (const uikit::DialogTemplate* t : m->Dialogs()) {
      uikit::SetCurrentModule(*m);
      const QString file = QDir(out).filePath(FileName(*m, *t));
      try {
        uikit::ClearControlIdMismatches();
        bool real = false;
        std::unique_ptr<QWidget> w = Make(*m, *t, real);
        const QPixmap shot = w->grab();
        if (shot.isNull() || !shot.save(file)) throw std::runtime_error("cannot write " + file.toStdString());
        ++written;
        std::printf("%s  (%s %d \"%s\", %s)\n", qPrintable(file), KindName(t->kind), t->id,
                    t->caption.c_str(), real ? "real class" : "template");
        const auto problems = uikit::CheckTextFit(*w);
        if (!problems.empty()) {
          ++unfit;
          std::fprintf(stderr, "%s: texts that do not fit:\n%s", qPrintable(file),
                       uikit::Describe(problems).c_str());
        }
        std::vector<std::string> usability = uikit::AccessibilityProblems(*w);
        const bool fitChecked =
            screen.isValid() && (fitPrograms.isEmpty() || fitPrograms.contains(QString::fromStdString(m->Name())));
        if (fitChecked) {
          for (std::string& p : OffScreen(*w, screen)) usability.push_back(std::move(p));
        }
        std::vector<std::string> walk;
        for (std::string& p : uikit::KeyboardWalkProblems(*w, &walk)) usability.push_back(std::move(p));
        for (std::string& p : uikit::ReadingOrderProblems(*w, readingOrderSkip[m->Name()]))
          usability.push_back(std::move(p));
        for (std::string& p : UnknownIds(*w)) usability.push_back(std::move(p));
        if (printWalk) {
          std::string line;
          for (const std::string& name : walk) line += (line.empty() ? "" : " ") + name;
          std::printf("  Tab order: %s\n", line.c_str());
        }
        if (!usability.empty()) {
          ++unusable;
          std::fprintf(stderr, "%s: for the keyboard or a screen reader:\n", qPrintable(file));
          for (const std::string& p : usability) std::fprintf(stderr, "  %s\n", p.c_str());
        }
        w->hide();
      } catch (const std::exception& e) {
        ++failed;
        std::fprintf(stderr, "gallery: %s %d \"%s\" of %s does not build: %s\n", KindName(t->kind), t->id,
                     t->caption.c_str(), m->Name().c_str(), e.what());
      }
    }
    // The program's message boxes, as the Qt prompts show them.
    for (const auto& [name, message] : m->GalleryMessages()) {
      const QString file = QDir(out).filePath(QStringLiteral("%1-message-%2.png")
                                                  .arg(QString::fromStdString(m->Name()), QString::fromStdString(name)));
      std::unique_ptr<QMessageBox> box =
          uikit::MakeMessageBox(ProgramTitle(*m), message.text, message.icon, message.buttons, message.defaultButton);
      box->show();
      QApplication::processEvents();
      const QPixmap shot = box->grab();
      if (shot.isNull() || !shot.save(file)) {
        ++failed;
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(file));
        continue;
      }
      ++written;
      std::printf("%s  (message \"%s\")\n", qPrintable(file), name.c_str());
      const auto problems = uikit::CheckTextFit(*box);
      if (!problems.empty()) {
        ++unfit;
        std::fprintf(stderr, "%s: texts that do not fit:\n%s", qPrintable(file), uikit::Describe(problems).c_str());
      }
      box->hide();
    }
  }
  std::printf("gallery: %d window(s) written to %s, %d failed, %d with texts that do not fit, "
              "%d with keyboard or screen-reader problems\n",
              written, qPrintable(out), failed, unfit, unusable);
  if (failed) return 1;
  if (strict && (unfit || unusable)) return 1;
  return 0;
}
