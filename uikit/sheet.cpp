/*
 * Runs a set of pages owned by others as a tabbed dialog or a wizard. Build makes the tab widget
 * or the page stack with its buttons once, Relayout sizes it for the largest page, and
 * OnInitDialog activates the start page. Later page changes go through SetActivePage, which asks
 * the current page to let go before Activate builds the new page if needed and makes it current.
 * Pages and sheet point at each other, so whichever is destroyed first unhooks itself from the
 * other. Wizard mode has to be chosen before Build, since it decides which widgets exist.
 */
#include "uikit/sheet.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "uikit/keys.h"
#include "uikit/modal.h"
#include "uikit/screen_fit.h"
#include "uikit/units.h"

namespace uikit {

// ---------------------------------------------------------------- PropertyPage

PropertyPage::PropertyPage(int templateId) : PropertyPage(TemplateOf(templateId)) {}

PropertyPage::PropertyPage(const DialogTemplate& t) : Dialog(t, nullptr) {
  // A QDialog is a window of its own by default; as a plain widget the page can sit inside the tab
  // widget or the stack.
  setWindowFlags(Qt::Widget);
  setFixedSize(DuSize(t.w, t.h));
  setAccessibleName(Caption());  // a screen reader names the page as its tab does
}

PropertyPage::~PropertyPage() {
  if (sheet_) sheet_->Forget(this);
}

QString PropertyPage::Caption() const {
  // The flag, not a test for empty text, tells that a caption was set, so an empty one can replace
  // the template's.
  return hasCaption_ ? caption_ : QString::fromStdString(Template().caption);
}

void PropertyPage::SetCaption(const QString& caption) {
  caption_ = caption;
  hasCaption_ = true;
  setAccessibleName(caption);
  // Before Build there is no tab bar; the stored caption is then picked up through Caption() when
  // Build adds the tab.
  if (sheet_ && sheet_->TabBar()) {
    int i = sheet_->PageIndex(this);
    if (i >= 0) sheet_->TabBar()->setTabText(i, caption);
  }
}

bool PropertyPage::OnSetActive() {
  // Activate has just run OnInitDialog before the first call, so UpdateData(false) is kept for
  // returns to the page.
  if (firstSetActive_) firstSetActive_ = false;
  else UpdateData(false);
  return true;
}

bool PropertyPage::OnKillActive() { return UpdateData(true); }

bool PropertyPage::OnApply() {
  OnOK();
  return true;
}

void PropertyPage::keyPressEvent(QKeyEvent* e) {
  // A focused button of the page takes Enter; Enter otherwise and Esc go to the sheet.
  if (RouteEnterAndEscape(e, *this, nullptr, nullptr, nullptr)) return;
  const bool enterOrEscape =
      e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape;
  if (enterOrEscape) {
    // An ignored key event travels up the parent widgets to the sheet, whose own handler knows the
    // default button and how to cancel.
    e->ignore();
    return;
  }
  QDialog::keyPressEvent(e);
}

// QDialog::reject would hide the page alone and leave the sheet open around it, so cancelling is
// handed to the sheet. A page without a sheet ignores it.
void PropertyPage::reject() {
  if (sheet_) sheet_->PressCancel();
}

// ---------------------------------------------------------------- PropertySheet

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), caption_(caption), start_(startPage) {
  setObjectName(caption);
  setWindowTitle(caption);
  setFont(DialogFont());
  setSizeGripEnabled(false);
}

PropertySheet::PropertySheet(const std::string& utf8Caption, QWidget* parent, int startPage)
    : PropertySheet(QString::fromStdString(utf8Caption), parent, startPage) {}

PropertySheet::~PropertySheet() {
  // Taking pages out below makes the tab widget change its current tab; the flag keeps
  // OnTabChanged from running the life cycle meanwhile.
  closing_ = true;
  // The pages are not ours: take them out before Qt deletes the children.
  for (PropertyPage* p : pages_) {
    if (p && p->parent()) {
      p->hide();
      p->setParent(nullptr);
    }
    // The page may outlive the sheet, and its destructor would otherwise call Forget on a sheet
    // that is gone.
    if (p) p->sheet_ = nullptr;
  }
}

void PropertySheet::Forget(PropertyPage* page) {
  int i = PageIndex(page);
  if (i < 0) return;
  closing_ = true;
  pages_.erase(pages_.begin() + i);
  // Keeps active_ on the same page: with page 2 active, removing page 0 makes it 1, removing page
  // 3 changes nothing, and removing page 2 itself leaves no active page.
  if (active_ == i) active_ = -1;
  else if (active_ > i) --active_;
  // Qt takes the page out of the tab widget when it is destroyed.
}

QTabBar* PropertySheet::TabBar() const { return tabs_ ? tabs_->tabBar() : nullptr; }

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page || PageIndex(page) >= 0) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (created_) {
    if (tabs_) {
      // An empty tab widget makes its first tab current and signals it; blocked, so that adding a
      // page does not activate it. Pages are appended here and in pages_ alike, so a tab's index
      // is also its page's index.
      QSignalBlocker block(tabs_);
      tabs_->addTab(page, page->Caption());
    } else if (stack_) {
      stack_->addWidget(page);
    }
    Relayout();
  }
}

PropertyPage* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[index] : nullptr;
}

int PropertySheet::PageIndex(const PropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

int PropertySheet::IndexOfTemplate(int templateId) const {
  for (int i = 0; i < PageCount(); ++i)
    if (pages_[i]->TemplateId() == templateId) return i;
  return -1;
}

void PropertySheet::SetWizardMode() { wizard_ = true; }

void PropertySheet::Build() {
  // A second Create or DoModal finds the widgets in place and uses them again.
  if (created_) return;
  created_ = true;
  ended_ = false;
  auto makeButton = [this](int id, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    // Push buttons in a dialog are autoDefault, so the default would follow the focus; here it is
    // set by the code alone.
    b->setAutoDefault(false);
    b->setFont(font());
    return b;
  };
  if (wizard_) {
    stack_ = new QStackedWidget(this);
    for (PropertyPage* p : pages_) stack_->addWidget(p);
    line_ = new QFrame(this);
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    back_ = makeButton(kIdBack, QStringLiteral("< &Back"));
    next_ = makeButton(kIdNext, QStringLiteral("&Next >"));
    finish_ = makeButton(kIdFinish, QStringLiteral("Finish"));
    cancel_ = makeButton(kIdCancel, QStringLiteral("Cancel"));
    connect(back_, &QPushButton::clicked, this, [this] { PressBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(finish_, &QPushButton::clicked, this, [this] { PressFinish(); });
    // SetFinishText was called before the button existed and left its text in this property.
    if (finishTextSet_) finish_->setText(property("uikitFinishText").toString());
    UpdateWizardButtons();
  } else {
    tabs_ = new QTabWidget(this);
    tabs_->setUsesScrollButtons(true);
    // The tab bar takes the focus itself; the frame around the pages is no stop of its own,
    // so that a screen reader never lands on an unnamed container.
    // (The policy passes on to the tab bar, its focus proxy, which gets its own back.)
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->tabBar()->setFocusPolicy(Qt::TabFocus);
    tabs_->setFont(font());
    // The tabs are added before currentChanged is connected: the first one becomes current at once
    // and would otherwise activate page 0 ahead of the start page.
    for (PropertyPage* p : pages_) tabs_->addTab(p, p->Caption());
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { OnTabChanged(i); });
    ok_ = makeButton(kIdOk, QStringLiteral("OK"));
    ok_->setDefault(true);
    cancel_ = makeButton(kIdCancel, QStringLiteral("Cancel"));
    connect(ok_, &QPushButton::clicked, this, [this] { PressOk(); });
    // Ctrl+PgDn / Ctrl+PgUp switch pages like Ctrl+Tab / Ctrl+Shift+Tab, wherever the focus is.
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    auto* previousPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(nextPage, &QShortcut::activated, this, [this] { StepPage(1); });
    connect(previousPage, &QShortcut::activated, this, [this] { StepPage(-1); });
  }
  connect(cancel_, &QPushButton::clicked, this, [this] { PressCancel(); });
  Relayout();
}

void PropertySheet::Relayout() {
  if (!created_) return;
  const int margin = DuToPxX(4);
  const int gap = DuToPxX(4);
  const QSize button = DuSize(50, 14);
  QSize page(0, 0);
  // Width and height are taken separately: pages of 200 by 100 and 150 by 120 template units get
  // room for 200 by 120.
  for (PropertyPage* p : pages_)
    page = page.expandedTo(DuSize(p->Template().w, p->Template().h));
  int contentBottom = 0;
  int width = 0;
  if (tabs_) {
    const int tabHeight = tabs_->tabBar()->sizeHint().height();
    const int frame = 2;  // the pane's frame on each side
    // For a page of 300 by 200 pixels and a tab bar 24 high this gives 304 by 228.
    QSize area(page.width() + 2 * frame, page.height() + tabHeight + 2 * frame);
    tabs_->setGeometry(margin, margin, area.width(), area.height());
    contentBottom = margin + area.height();
    width = area.width() + 2 * margin;
    int x = width - margin - button.width();
    int y = contentBottom + gap;
    // Placed from the right edge inwards, so Cancel ends up rightmost with OK to its left.
    for (QPushButton* b : {cancel_, ok_}) {
      b->setGeometry(x, y, button.width(), button.height());
      x -= button.width() + gap;
    }
    natural_ = QSize(width, y + button.height() + margin);
  } else {
    stack_->setGeometry(0, 0, page.width(), page.height());
    width = page.width();
    line_->setGeometry(margin, page.height() + 1, width - 2 * margin, 2);
    int y = page.height() + gap + 4;
    int x = width - margin - button.width();
    cancel_->setGeometry(x, y, button.width(), button.height());
    x -= button.width() + gap;
    // Next and Finish share one place, as UpdateWizardButtons shows one and hides the other; x
    // therefore moves on only after both.
    next_->setGeometry(x, y, button.width(), button.height());
    finish_->setGeometry(x, y, button.width(), button.height());
    x -= button.width();
    back_->setGeometry(x, y, button.width(), button.height());
    natural_ = QSize(width, y + button.height() + margin);
  }
  FitOnScreen(*this, natural_);
}

bool PropertySheet::Activate(int index) {
  PropertyPage* page = Page(index);
  if (!page) return false;
  if (!page->IsCreated()) {
    page->BuildControls();
    page->firstSetActive_ = true;
    page->OnInitDialog();
  }
  // Set between the two calls: during OnInitDialog, ActivePage() is still the page being left
  // (none for the start page), while in OnSetActive it is already the new one.
  active_ = index;
  {
    // The flag and the blocked signals both keep this switch from coming back through OnTabChanged
    // as if the user had clicked a tab.
    switching_ = true;
    if (tabs_) {
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(index);
    }
    if (stack_) stack_->setCurrentIndex(index);
    switching_ = false;
  }
  page->OnSetActive();
  // wizardFlags_ is not reset between pages, so a page that sets no buttons in OnSetActive shows
  // those of the page before.
  if (wizard_) UpdateWizardButtons();
  UpdateTabOrder();
  KeepFocusInSight();
  return true;
}

void PropertySheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // natural_ is invalid until Relayout has run, and there is then no size to fit.
  if (natural_.isValid()) FitOnScreen(*this, natural_);  // now with the window manager's frame
  if (wizard_) KeepFocusInSight();
}

void PropertySheet::KeepFocusInSight() {
  // The start page is activated before the window is shown, when no control counts as visible yet;
  // showEvent calls this again for a wizard.
  if (!isVisible()) return;
  // A wizard's Finish page: Finish holds the focus, so that Enter finishes.
  if (wizard_ && finish_->isVisible() && finish_->isEnabled()) {
    finish_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // focusWidget() may still name a control of the page just left, which is now hidden, so its
  // state is tested too.
  QWidget* focused = focusWidget();
  if (focused && focused->isVisible() && focused->isEnabled()) return;
  // The focus went with the page left: the first control of the page that takes it, else the
  // default button.
  if (PropertyPage* page = ActivePage()) {
    for (QWidget* w : page->Controls()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }
  QPushButton* def = wizard_ ? next_ : ok_;
  if (def && def->isVisible() && def->isEnabled()) def->setFocus(Qt::OtherFocusReason);
}

void PropertySheet::UpdateTabOrder() {
  // The page's controls first (in template order: also those that are no tab stop now, such as
  // the radio buttons of a group that are not checked), then the sheet's buttons, then the tabs.
  std::vector<QWidget*> chain;
  if (PropertyPage* page = ActivePage())
    for (QWidget* w : page->Controls())
      if (w->focusPolicy() != Qt::NoFocus) chain.push_back(w);
  for (QWidget* b : {static_cast<QWidget*>(back_), static_cast<QWidget*>(next_),
                     static_cast<QWidget*>(finish_), static_cast<QWidget*>(ok_),
                     static_cast<QWidget*>(cancel_)})
    if (b) chain.push_back(b);
  if (tabs_) chain.push_back(tabs_->tabBar());
  // The pairs have to be linked from front to back: for a, b, c first b after a, then c after b.
  // Linking them in another order would break the chain.
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void PropertySheet::StepPage(int step) {
  if (!tabs_ || PageCount() < 2 || active_ < 0) return;
  // PageCount() is added so that a step back never goes negative: with 4 pages, page 0 steps back
  // to (0 - 1 + 4) % 4 = 3, and page 3 steps on to (3 + 1 + 4) % 4 = 0.
  SetActivePage((active_ + step + PageCount()) % PageCount());
}

bool PropertySheet::Leave() {
  PropertyPage* page = ActivePage();
  if (!page) return true;
  return page->OnKillActive();
}

bool PropertySheet::SetActivePage(int index) {
  if (!Page(index)) return false;
  if (!created_) {  // before the run: only the start page changes
    start_ = index;
    return true;
  }
  if (!Leave()) {
    // After a refusal the tab shown and active_ must agree, and no signal may start another
    // change.
    if (tabs_) {
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(active_);
    }
    return false;
  }
  return Activate(index);
}

// When this signal arrives Qt already shows the clicked page, perhaps one whose controls are not
// built. Going back first keeps the current page in view while its OnKillActive runs and perhaps
// refuses.
void PropertySheet::OnTabChanged(int index) {
  if (switching_ || closing_) return;
  // Undo Qt's switch; the life cycle decides.
  {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(active_);
  }
  if (index != active_) SetActivePage(index);
}

bool PropertySheet::OnInitDialog() {
  // A start index without a page falls back to page 0; a sheet with no pages activates nothing and
  // still returns true.
  int start = Page(start_) ? start_ : 0;
  if (Page(start)) Activate(start);
  return true;
}

void PropertySheet::Create() {
  Build();
  OnInitDialog();
  show();
}

int PropertySheet::DoModal() {
  Build();
  OnInitDialog();
  setResult(0);
  return RunModal(*this);
}

void PropertySheet::EndDialog(int result) {
  // Set before done(), so that code run by the dialog's finishing already sees the sheet as ended.
  ended_ = true;
  done(result);
}

bool PropertySheet::PressOk() {
  if (ended_ && !isVisible()) return false;
  if (!Leave()) return false;
  for (int i = 0; i < PageCount(); ++i) {
    PropertyPage* p = pages_[i];
    // Pages never activated have no controls and are passed over. When a page returns false, those
    // before it have already applied.
    if (p->IsCreated() && !p->OnApply()) return false;
  }
  EndDialog(kIdOk);
  return true;
}

bool PropertySheet::PressCancel() {
  PropertyPage* page = ActivePage();
  // Only the current page is asked; with no active page the sheet is cancelled at once.
  if (page && !page->OnQueryCancel()) return false;
  for (PropertyPage* p : pages_)
    if (p->IsCreated()) p->OnReset();
  EndDialog(kIdCancel);
  return true;
}

bool PropertySheet::PressNext() {
  PropertyPage* page = ActivePage();
  if (!page) return false;
  int r = page->OnWizardNext();
  if (r == -1) return false;
  // From page 2 a result of 0 leads to index 3. After the last page, or for a template id that no
  // page has, Page(target) is null and the current page stays without its OnKillActive being
  // called.
  int target = r == 0 ? active_ + 1 : IndexOfTemplate(r);
  if (!Page(target)) return false;
  return SetActivePage(target);
}

bool PropertySheet::PressBack() {
  PropertyPage* page = ActivePage();
  if (!page) return false;
  int r = page->OnWizardBack();
  if (r == -1) return false;
  // On page 0 the target is -1, so nothing happens. Otherwise the page is left as with Next, and
  // its OnKillActive can refuse here too.
  int target = r == 0 ? active_ - 1 : IndexOfTemplate(r);
  if (!Page(target)) return false;
  return SetActivePage(target);
}

// Neither OnKillActive nor OnApply runs on Finish, so input that the last page must check or store
// has to be handled in its OnWizardFinish.
bool PropertySheet::PressFinish() {
  PropertyPage* page = ActivePage();
  if (page && !page->OnWizardFinish()) return false;
  EndDialog(kIdFinish);
  return true;
}

bool PropertySheet::PressButton(int id) {
  switch (id) {
    case kIdOk: return PressOk();
    case kIdCancel: return PressCancel();
    case kIdBack: return PressBack();
    case kIdNext: return PressNext();
    case kIdFinish: return PressFinish();
    default: return false;
  }
}

void PropertySheet::SetWizardButtons(unsigned flags) {
  wizardFlags_ = flags;
  UpdateWizardButtons();
}

void PropertySheet::UpdateWizardButtons() {
  // Flags set before Build are only stored; Build calls this again once the buttons exist.
  if (!wizard_ || !back_) return;
  // Read before any button changes, because hiding or disabling the focused button can move the
  // focus.
  QWidget* focused = focusWidget();
  const bool buttonFocused = focused == back_ || focused == next_ || focused == finish_;
  // Either flag puts Finish in place of Next: kWizBack | kWizDisabledFinish (9) shows Back enabled
  // and Finish disabled.
  const bool finish = wizardFlags_ & (kWizFinish | kWizDisabledFinish);
  // The button shown first, so that the focus never falls to the next button in the chain
  // (Cancel) while the other one goes.
  QPushButton* shown = finish ? finish_ : next_;
  QPushButton* hidden = finish ? next_ : finish_;
  shown->setVisible(true);
  back_->setEnabled(wizardFlags_ & kWizBack);
  next_->setEnabled(wizardFlags_ & kWizNext);
  finish_->setEnabled(wizardFlags_ & kWizFinish);
  hidden->setVisible(false);
  next_->setDefault(!finish);
  finish_->setDefault(finish);
  // The focus on a wizard button that went or was disabled moves to the default button, so that
  // Enter does what the window shows it does (Finish on the last page, not Cancel).
  if (buttonFocused && !(focused->isVisible() && focused->isEnabled()) && shown->isEnabled())
    shown->setFocus(Qt::OtherFocusReason);
}

void PropertySheet::SetFinishText(const QString& text) {
  // Shows and enables Finish with that text, hides Back and Next.
  wizardFlags_ = kWizFinish;
  finishTextSet_ = true;
  if (finish_) {
    finish_->setText(text);
    UpdateWizardButtons();
    // UpdateWizardButtons only enables or disables Back and never hides it, so that is done here.
    back_->setVisible(false);
    next_->setVisible(false);
  } else {
    setProperty("uikitFinishText", text);
  }
}

QPushButton* PropertySheet::Button(int id) const {
  switch (id) {
    case kIdOk: return ok_;
    case kIdCancel: return cancel_;
    case kIdBack: return back_;
    case kIdNext: return next_;
    case kIdFinish: return finish_;
    default: return nullptr;
  }
}

void PropertySheet::SetButtonText(int id, const QString& text) {
  // An id without a button in this mode, or a call before Build, changes nothing.
  if (QPushButton* b = Button(id)) b->setText(text);
}

// QDialog sends its close event here too, so a page can refuse the close box through
// OnQueryCancel. The sheet ends through done(), which does not come back to reject().
void PropertySheet::reject() { PressCancel(); }

void PropertySheet::accept() {
  if (wizard_) {
    if (finish_ && finish_->isVisible()) PressFinish();
    else PressNext();
  } else {
    PressOk();
  }
}

void PropertySheet::keyPressEvent(QKeyEvent* e) {
  QPushButton* def = nullptr;
  if (wizard_) def = (finish_ && finish_->isVisible()) ? finish_ : next_;
  else def = ok_;
  if (!RouteEnterAndEscape(e, *this, def, nullptr, [this] { reject(); })) QDialog::keyPressEvent(e);
}

}  // namespace uikit
