/*
 * Measures the texts of a built dialog with each control's own font and reports those that need
 * more room than the control has. CheckTextFit walks all descendants and picks the measure by
 * control type, adding the space taken by indicators, frames or arrows. Findings are collected as
 * TextFitProblem entries, which Describe turns into readable lines for a test's message. Sizes are
 * the current ones, so the dialog must be laid out before the check.
 */
#include "uikit/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <sstream>

#include "uikit/controls.h"

namespace uikit {

namespace {

int IdOf(const QWidget* w) {
  // Controls are named by their decimal id; a name that is not a number gives -1.
  bool ok = false;
  int id = w->objectName().toInt(&ok);
  return ok ? id : -1;
}

std::string Size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

void Add(std::vector<TextFitProblem>& out, const QWidget* w, const QString& text,
         const std::string& what) {
  out.push_back({IdOf(w), text.toStdString(), what});
}

QString Displayed(const QString& text) {
  // "&&" shows "&", a single "&" only underlines.
  QString t;
  for (int i = 0; i < text.size(); ++i) {
    // "&Load" becomes "Load" and "A && B" becomes "A & B". Skipping the second "&" of a pair keeps
    // it from being read as the start of another mnemonic.
    if (text[i] == QChar('&')) {
      if (i + 1 < text.size() && text[i + 1] == QChar('&')) {
        t += QChar('&');
        ++i;
      }
      continue;
    }
    t += text[i];
  }
  return t;
}

// Width of a check box or radio button's indicator plus the gap before the text.
int IndicatorWidth(const QAbstractButton* b, bool radio) {
  // Both values come from the widget's style, so the result follows the style the dialog is shown
  // with.
  QStyle* s = b->style();
  const int w = s->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                               nullptr, b);
  const int gap = s->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                       : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
  return w + gap;
}

}  // namespace

std::vector<TextFitProblem> CheckTextFit(QWidget& dialog) {
  std::vector<TextFitProblem> out;
  const QList<QWidget*> all = dialog.findChildren<QWidget*>();
  for (QWidget* w : all) {
    // isHidden rather than isVisible, so that a dialog can be checked without being shown, while
    // controls hidden on purpose are left out.
    if (w->isHidden()) continue;
    const QFontMetrics fm(w->font());
    const QRect r = w->rect();
    if (auto* st = qobject_cast<StaticText*>(w)) {
      if (st->Text().isEmpty()) continue;
      const int flags = st->DrawFlags();
      // The text is laid out at the control's width with practically unlimited height, so that too
      // many wrapped lines show up as excess height. Texts with tabs go through the control's own
      // layout instead of the font metrics.
      const QRect need = st->Text().contains(QChar('\t'))
                             ? QRect(QPoint(0, 0), st->Layout(nullptr, QRect(0, 0, r.width(), 100000)))
                             : fm.boundingRect(QRect(0, 0, r.width(), 100000), flags, st->Text());
      // A single word wider than the control is cut as well.
      bool wordTooWide = false;
      if (st->WordWrap()) {
        for (const QString& word : Displayed(st->Text()).split(QRegularExpression(QStringLiteral("\\s+")),
                                                               Qt::SkipEmptyParts))
          if (fm.horizontalAdvance(word) > r.width()) wordTooWide = true;
      }
      if (need.height() > r.height() || need.width() > r.width() || wordTooWide)
        Add(out, w, st->Text(),
            "needs " + Size(need.width(), need.height()) + " px, has " + Size(r.width(), r.height()));
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      const int need = IndicatorWidth(b, false) + fm.horizontalAdvance(Displayed(b->text()));
      // The line height may exceed the control by up to 2 px: a 13-px line passes in a control 11
      // px high, and a 14-px line is reported.
      if (need > r.width() || fm.height() > r.height() + 2)
        Add(out, w, b->text(), "needs " + Size(need, fm.height()) + " px, has " + Size(r.width(), r.height()));
    } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
      const int need = IndicatorWidth(b, true) + fm.horizontalAdvance(Displayed(b->text()));
      if (need > r.width() || fm.height() > r.height() + 2)
        Add(out, w, b->text(), "needs " + Size(need, fm.height()) + " px, has " + Size(r.width(), r.height()));
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().isEmpty()) continue;
      // Inside the bevel: 2 px frame and 1 px of air on each side.
      const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
      // The height counts the frame alone, 2 + 2 px, without air. A text of 40 x 13 px thus needs
      // 46 x 17.
      if (need.width() + 6 > r.width() || need.height() + 4 > r.height())
        Add(out, w, b->text(),
            "needs " + Size(need.width() + 6, need.height() + 4) + " px, has " + Size(r.width(), r.height()));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      // The title gets 22 px on top of its text, so one 60 px wide needs 82.
      const int need = fm.horizontalAdvance(Displayed(g->title())) + 2 * (9 + 2);
      if (need > r.width())
        Add(out, w, g->title(), "title needs " + std::to_string(need) + " px, has " + std::to_string(r.width()));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // Room kept for the arrow: with a scroll bar extent of 16 px, an item must fit into the
      // width less 24 px.
      const int arrow = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c) + 8;
      // Every item is checked, not just the current one, so one list can yield several problems
      // with the same id. Item texts are measured as they stand, since a drop-down list shows "&"
      // as a character.
      for (int i = 0; i < c->count(); ++i) {
        const int need = fm.horizontalAdvance(c->itemText(i)) + arrow;
        if (need > r.width())
          Add(out, w, c->itemText(i), "item needs " + std::to_string(need) + " px, has " + std::to_string(r.width()));
      }
    }
  }
  return out;
}

std::string Describe(const std::vector<TextFitProblem>& problems) {
  std::ostringstream s;
  // One line per problem; without problems the result is an empty string.
  for (const TextFitProblem& p : problems) s << "control " << p.id << " \"" << p.text << "\": " << p.what << "\n";
  return s.str();
}

}  // namespace uikit
