// Property sheets and pages, also in wizard mode.
//
// A PropertyPage is a Dialog made from a page template; the sheet does not own it (a
// program keeps its pages as members of its sheet). A page's controls are built, and its
// OnInitDialog() run, the first time it is activated. Life cycle:
//
//  * SetActivePage(i) / a tab click: nothing for an absent index; otherwise the current page's
//    OnKillActive() (false: stays, nothing else happens), then the new page is created if need
//    be and its OnSetActive() runs (also when it is the current page again).
//  * OK ("Save and Exit"): the current page's OnKillActive() (false: nothing happens); then
//    OnApply() of every page that has been created, in page order, stopping at the first false
//    (the sheet stays open on whatever page is then current); all true: the sheet ends with 1.
//  * Cancel, Esc, the close box: the current page's OnQueryCancel(); true: OnReset() of every
//    created page, the sheet ends with 2. The current page is not left.
//  * Wizard mode (SetWizardMode before the run): no tabs; Back, Next, Finish and Cancel.
//    Next: the page's OnWizardNext() (-1 keeps the page; 0 the next page; else the template id
//    of the page to go to), then the usual leave (OnKillActive) and activation.
//    Back: OnWizardBack() likewise towards the previous page. Finish: OnWizardFinish() (false
//    keeps the page), then the sheet ends with kIdFinish. A page sets the buttons in its
//    OnSetActive: Sheet()->SetWizardButtons(kWizBack | kWizNext) ...
//
// Buttons carry their ids as object names: 1 OK, 2 Cancel, 12323 Back, 12324 Next, 12325 Finish.
// A sheet has no template: its object name is its caption (the pages' are their template ids).
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <vector>

#include "uikit/dialog.h"

class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QFrame;

namespace uikit {

class PropertySheet;

class PropertyPage : public Dialog {
  Q_OBJECT
 public:
  explicit PropertyPage(int templateId);               // from CurrentModule()
  explicit PropertyPage(const DialogTemplate& t);
  ~PropertyPage() override;   // leaves its sheet (pages may be members of a sheet subclass)

  PropertySheet* Sheet() const { return sheet_; }
  QString Caption() const;                              // tab caption: the template's caption
  void SetCaption(const QString& caption);
  void SetNoHelpButton() {}                             // there is no Help button anyway

  // Virtual operations of a page.
  virtual bool OnSetActive();    // default: UpdateData(false) on every activation but the first; true
  virtual bool OnKillActive();   // default: UpdateData(true)
  virtual bool OnApply();        // default: OnOK(); true
  void OnOK() override {}        // default: nothing
  void OnCancel() override {}    // default: nothing
  virtual void OnReset() { OnCancel(); }
  virtual bool OnQueryCancel() { return true; }
  virtual int OnWizardBack() { return 0; }    // -1 stay, 0 previous page, else a page template id
  virtual int OnWizardNext() { return 0; }    // -1 stay, 0 next page, else a page template id
  virtual bool OnWizardFinish() { return true; }

  // Internal: creation by the sheet.
  bool firstSetActive_ = true;

 protected:
  void keyPressEvent(QKeyEvent* e) override;   // Esc and Enter go to the sheet
  void reject() override;                       // never ends a page by itself

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  QString caption_;
  bool hasCaption_ = false;
};

// Wizard button flags.
enum WizardButton : unsigned {
  kWizBack = 1,
  kWizNext = 2,
  kWizFinish = 4,          // Finish shown (instead of Next) and enabled
  kWizDisabledFinish = 8,  // Finish shown (instead of Next) but disabled
};

class PropertySheet : public QDialog {
  Q_OBJECT
 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0);
  explicit PropertySheet(const std::string& utf8Caption, QWidget* parent = nullptr, int startPage = 0);
  ~PropertySheet() override;

  // Pages (not owned). May be added while the sheet runs; the page appears as a tab.
  void AddPage(PropertyPage* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;                  // nullptr when absent
  int PageIndex(const PropertyPage* page) const;        // -1 when absent
  int ActiveIndex() const { return active_; }           // -1 before the run
  PropertyPage* ActivePage() const { return Page(active_); }
  // Makes a page current (see the life cycle above). False for an absent index or a refusal.
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page) { return SetActivePage(PageIndex(page)); }

  void SetWizardMode();
  bool IsWizard() const { return wizard_; }
  void SetWizardButtons(unsigned flags);                // kWizBack | kWizNext ...
  unsigned WizardButtons() const { return wizardFlags_; }
  void SetFinishText(const QString& text);              // shows Finish with that text

  // Button access: kIdOk, kIdCancel, kIdBack, kIdNext, kIdFinish (nullptr when not there).
  QPushButton* Button(int id) const;
  void SetButtonText(int id, const QString& text);
  void SetButtonText(int id, const std::string& utf8) { SetButtonText(id, QString::fromStdString(utf8)); }

  // Runs the sheet modally through the seam: 1 OK, 2 Cancel, kIdFinish (wizard Finish).
  int DoModal();
  // Builds the sheet, runs OnInitDialog and shows it without a modal loop (tests, gallery).
  void Create();
  bool IsCreated() const { return created_; }
  void EndDialog(int result);
  bool IsEnded() const { return ended_; }

  // Base: activates the start page (creating it). Overrides call the base first.
  virtual bool OnInitDialog();

  // The buttons' actions (also what a click does). They return true when the sheet ended.
  bool PressOk();
  bool PressCancel();
  bool PressBack();
  bool PressNext();
  bool PressFinish();
  bool PressButton(int id);

  QTabBar* TabBar() const;  // nullptr in wizard mode

 protected:
  void reject() override;   // Esc, the close box
  void accept() override;   // Enter on the default button: OK (Next/Finish in a wizard)
  void keyPressEvent(QKeyEvent* e) override;
  // A wizard opens with the focus on its page's first control (else its default button), where
  // a keyboard or screen reader user starts.
  void showEvent(QShowEvent* e) override;

 private:
  void Build();
  void Relayout();
  bool Activate(int index);           // create and OnSetActive, no leave
  bool Leave();                       // OnKillActive of the current page
  int IndexOfTemplate(int templateId) const;
  void UpdateWizardButtons();
  void UpdateTabOrder();
  void KeepFocusInSight();            // after a page change: the focus on a control in sight
  void StepPage(int step);            // the next (+1) or previous (-1) page, round the end
  void OnTabChanged(int index);
  void Forget(PropertyPage* page);    // a page being destroyed

  QString caption_;
  QSize natural_;  // the sheet's size without scrolling
  std::vector<PropertyPage*> pages_;
  int start_ = 0;
  int active_ = -1;
  bool wizard_ = false;
  unsigned wizardFlags_ = kWizBack | kWizNext;
  bool created_ = false;
  bool ended_ = false;
  bool finishTextSet_ = false;
  QTabWidget* tabs_ = nullptr;       // normal mode
  QStackedWidget* stack_ = nullptr;  // wizard mode
  QFrame* line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
  bool switching_ = false;
  bool closing_ = false;   // a page or the sheet is being destroyed: no more life cycle
  friend class PropertyPage;
};

}  // namespace uikit
