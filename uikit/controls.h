// The controls a template makes, where Qt has no widget that behaves as the templates need.
//
//   Kind::Static    -> uikit::StaticText       Kind::Edit      -> QLineEdit, or QPlainTextEdit
//   Kind::Picture   -> uikit::PictureBox                           with kMultiLine
//   Kind::Button    -> QPushButton             Kind::DropDown  -> uikit::DropDownList
//   Kind::CheckBox  -> QCheckBox               Kind::ListView  -> uikit::ListView
//   Kind::Radio     -> QRadioButton            Kind::UpDown    -> uikit::UpDown
//   Kind::GroupBox  -> uikit::GroupFrame           Kind::Custom    -> Dialog::CreateCustomControl
//
// Radio buttons of one template group form one exclusive QButtonGroup (not Qt's sibling
// auto-exclusivity, which would join every radio button of a dialog).
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>

#include <limits>
#include <string>
#include <vector>

#include "uikit/templates.h"

namespace uikit {

class Dialog;

// Makes the controls below readable by screen readers (static texts as text, pictures as
// graphics). Called by the controls themselves; safe to call more than once.
void InstallAccessibility();

// The focus mark of every control: a frame kFocusFrameWidth logical pixels wide along the
// inside of r, in the palette's highlight colour. The dialog style draws it for the standard
// controls; a control that paints itself (a Custom control) calls it when it has the focus.
constexpr int kFocusFrameWidth = 2;
void DrawFocusFrame(const QRect& r, const QPalette& palette, QPainter& painter);

// Static text: word-wrapped (unless kNoWrap), tabs expanded, "&&" shows "&".
class StaticText : public QWidget {
  Q_OBJECT
 public:
  explicit StaticText(QWidget* parent = nullptr);
  QString Text() const { return text_; }
  void SetText(const QString& text);  // "\r\n" and "\n" both break lines
  void SetAlignment(Qt::Alignment a);
  void SetWordWrap(bool wrap);
  bool WordWrap() const { return wrap_; }
  Qt::Alignment Alignment() const { return align_; }
  void SetBorder(bool border);
  // The flags this control draws with (used by the text-fit check).
  int DrawFlags() const;
  // Tab stops: every kTabStopDu dialog units.
  static constexpr int kTabStopDu = 32;
  // Lays the text out in r (lines with tabs on one line each, their tabs at the stops; other
  // lines word-wrapped unless kNoWrap) and draws it when painter is given. Returns the size used.
  QSize Layout(QPainter* painter, const QRect& r) const;
  QSize sizeHint() const override;

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  QString text_;
  Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignTop;
  bool wrap_ = true;
  bool border_ = false;
};

// Group box drawn as an etched frame whose top line runs through the middle of
// the title. It lies beneath the other controls and takes no mouse input.
class GroupFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupFrame(const QString& title, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The container of one radio group: no frame of its own, just around the group's buttons, so that
// a screen reader announces the group's name (a grouping, "panel") with each of its buttons.
class RadioGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit RadioGroupBox(const QString& name, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override {}
};

// Picture (bitmap) at its natural size at the template's top-left corner; empty without an image.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  void SetImage(const QImage& image);  // resizes the control to the image
  const QImage& Image() const { return image_; }

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  QImage image_;
};

// Drop-down list (not editable). Adding items never changes the selection, so a new list has
// none (-1); sorted lists insert case-insensitively in order.
// Its selection-change notification is `activated` (user actions only).
class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent = nullptr);
  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool Sorted() const { return sorted_; }
  int AddString(const QString& text);       // returns the new item's index
  int AddString(const std::string& cp1252);  // Windows-1252 text
  void ResetContent();                       // removes every item; no selection
  int GetCurSel() const { return currentIndex(); }
  void SetCurSel(int index);                 // -1 or out of range: no selection
  int FindStringExact(const QString& text, bool caseSensitive = false) const;  // -1: none
  QString ItemText(int index) const { return itemText(index); }

 private:
  bool sorted_ = false;
};

// Report-style list view: columns with pixel widths, optional grid lines and full-row selection,
// one or several rows selectable, no sorting. Double clicks anywhere in it are reported.
class ListView : public QTableWidget {
  Q_OBJECT
 public:
  explicit ListView(QWidget* parent = nullptr);
  void SetGridLines(bool on);
  void SetFullRowSelect(bool on);
  void SetMultiSelect(bool on);
  int InsertColumn(int index, const QString& title, int widthPx,
                   Qt::Alignment align = Qt::AlignLeft);
  void DeleteAllItems();
  int ItemCount() const { return rowCount(); }
  int InsertItem(int row, const QString& text);        // row > count appends; returns the row
  int AppendItem(const QString& text) { return InsertItem(rowCount(), text); }
  void SetItemText(int row, int column, const QString& text);
  void SetItemText(int row, int column, const std::string& cp1252);
  QString ItemText(int row, int column) const;
  std::string ItemTextCp1252(int row, int column) const;
  int SelectedCount() const;
  std::vector<int> SelectedRows() const;                // ascending
  int FirstSelected() const;                            // -1 when none
  void SetSelected(int row, bool selected);
  // Replaces every row: one per entry, its columns' texts in Windows-1252. No row is selected,
  // unless the list has the focus: then the row it was on (or the last) is current and selected.
  void FillRowsCp1252(const std::vector<std::vector<std::string>>& rows);
  // Makes the current row (the first when there is none) the only one selected.
  void SelectCurrentRow();

 signals:
  void listDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;      // a focus frame when no row is current
  // Entered from the keyboard with no row selected: the current row (or the first) is selected.
  void focusInEvent(QFocusEvent* e) override;
  // Enter on a row: listDoubleClicked, as a double click (the window's Edit).
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// Rebuilds a report list from records: one row per record, column i showing columns[i](record)
// (a Windows-1252 std::string).
//   FillReport(*List(1000), model.Printers,
//              [](const sPrinter& p) { return p.PrinterAETitle; },
//              [](const sPrinter& p) { return p.Description; });
template <class Records, class... Columns>
void FillReport(ListView& list, const Records& records, Columns... columns) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& record : records) rows.push_back({std::string(columns(record))...});
  list.FillRowsCp1252(rows);
}

// Up-down arrows that are not attached to an edit: each click (repeated while held) or, with
// arrow keys on and the focus on it, each Up/Down key reports a delta: -1 for the up arrow,
// +1 for the down arrow: the change the arrows ask for, before anything moves.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent = nullptr);
  void SetArrowKeys(bool on);
  void Step(int delta) { emit deltaRequested(delta); }  // as if an arrow was used

 signals:
  void deltaRequested(int delta);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;      // the focus frame
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void LayOutArrows();
  QToolButton* up_;
  QToolButton* down_;
};

// A single-line number field right before up-down arrows in its template: an edit that screen
// readers get as a spin box, with its number as value (Dialog::FieldBounds as its range) and
// increase / decrease actions that step the arrows.
class SpinField : public QLineEdit {
  Q_OBJECT
 public:
  explicit SpinField(QWidget* parent = nullptr) : QLineEdit(parent) {}
  UpDown* Arrows() const { return arrows_; }
  void SetArrows(UpDown* arrows) { arrows_ = arrows; }
  // The range and step a screen reader is told (NaN: none).
  double Minimum = std::numeric_limits<double>::quiet_NaN();
  double Maximum = std::numeric_limits<double>::quiet_NaN();

 private:
  UpDown* arrows_ = nullptr;
};

// A context menu made from a popup of a menu resource. Items are grayed by position.
class PopupMenu {
 public:
  explicit PopupMenu(std::vector<MenuItem> items);
  // Popup `popupIndex` of menu resource `menuId` of the current module (throws when absent).
  static PopupMenu Load(int menuId, int popupIndex = 0);
  // The same from a given module (a dialog passes its own: dialog.Resources()).
  static PopupMenu Load(const Module& module, int menuId, int popupIndex = 0);

  int ItemCount() const { return static_cast<int>(items_.size()); }
  const std::vector<MenuItem>& Items() const { return items_; }
  void EnableByPosition(int position, bool enabled);
  bool EnabledAt(int position) const;

  // Shows the menu at a screen point (through the modal seam, see modal.h) and returns the
  // chosen command id, 0 when none was chosen. With a target, the command is dispatched to it
  // as Notify::MenuCommand.
  int Track(const QPoint& globalPos, Dialog* target = nullptr) const;

  // The QMenu the real run shows (the caller owns it).
  QMenu* MakeQMenu(QWidget* parent) const;

 private:
  std::vector<MenuItem> items_;
  std::vector<bool> enabled_;
};

// The wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace uikit
