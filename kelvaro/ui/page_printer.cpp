/*
 * Shows the printer entries of the sheet's configuration in a list, edits them through a dialog
 * and runs tests on a chosen one. The list is only a view: Add, Edit and Delete change the
 * configuration and then call Refill, so that a row number can serve as the index of its entry.
 * The three switches take another path: they are loaded into members when the page is activated
 * and reach the configuration when it is left. A DICOM test print therefore works on a copy of the
 * configuration that is first brought up to date with the controls.
 */
#include "kelvaro/ui/page_printer.h"

#include "kelvaro/res/printer_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/printer_checks.h"
#include "kelvaro/ui/printer_dialog.h"
#include "kelvaro/ui/test_print_dialogs.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"

using namespace kelvaro;

namespace {

// Positions in the printer list's context menu.
constexpr int kMenuEdit = 1;
constexpr int kMenuDelete = 2;
// These positions follow the item order of IDR_PRINTER_MENU; an item inserted there ahead of them
// shifts them.
constexpr int kMenuTestPrinter = 4;

// Columns of the printer list.
constexpr int kColumnAddress = 2;
// The column numbers must agree with the inserts in OnInitDialog and with the order of the getters
// in Refill, because the ping and the test page read their targets from the list's cells.
constexpr int kColumnQueue = 3;

}  // namespace

// Buttons, menu commands and the double click share handlers, so each handler checks the selection
// itself and does not rely on the menu having disabled an item.
CPage1Printer::CPage1Printer() : CKelvaroPage(IDD_PAGE1_PRINTER) {
  OnClicked(IDC_PRINTER_ADD, &CPage1Printer::OnAdd);
  OnClicked(IDC_PRINTER_EDIT, &CPage1Printer::OnEdit);
  OnClicked(IDC_PRINTER_DELETE, &CPage1Printer::OnDelete);
  OnMenuCommand(ID_PRINTER_ADD, &CPage1Printer::OnAdd);
  OnMenuCommand(ID_PRINTER_EDIT, &CPage1Printer::OnEdit);
  OnMenuCommand(ID_PRINTER_DELETE, &CPage1Printer::OnDelete);
  OnMenuCommand(ID_PRINTER_PING, &CPage1Printer::OnNetworkPing);
  OnMenuCommand(ID_PRINTER_TEST_PAGE, &CPage1Printer::OnSendTestPage);
  OnMenuCommand(ID_PRINTER_DICOM_PRINT, &CPage1Printer::OnDicomTestPrint);
  OnDoubleClicked(IDC_PRINTER_LIST, &CPage1Printer::OnEdit);
  OnContextMenu(&CPage1Printer::OnListContextMenu);
}

// Null when the page has no sheet; callers test for it before touching the configuration.
sConfiguration* CPage1Printer::Model() const {
  CKelvaro* sheet = KelvaroSheet();
  return sheet ? &sheet->Configuration : nullptr;
}

void CPage1Printer::DoDataExchange(uikit::DataExchange& dx) {
  dx.Check(IDC_SUPPRESS_PRINTING, m_SuppressPrinting);
  dx.Check(IDC_DELETE_JOB_FILE, m_DeleteJobFile);
  dx.Check(IDC_ASYNCHRONOUS, m_Asynchronous);
}

bool CPage1Printer::OnInitDialog() {
  CKelvaroPage::OnInitDialog();
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  list->SetGridLines(true);
  list->SetFullRowSelect(true);
  list->InsertColumn(0, QStringLiteral("AETitle"), 100);
  list->InsertColumn(1, QStringLiteral("Description"), 150);
  list->InsertColumn(2, QStringLiteral("Address"), 100);
  list->InsertColumn(3, QStringLiteral("Queue"), 80);
  return true;
}

bool CPage1Printer::OnSetActive() {
  CKelvaroPage::OnSetActive();
  Refill();
  if (const sConfiguration* model = Model()) {
    m_SuppressPrinting = model->SuppressPrinting ? 1 : 0;
    m_DeleteJobFile = model->DeleteJobFile ? 1 : 0;
    m_Asynchronous = model->Asynchronous ? 1 : 0;
  }
  // Passes the members to the controls, so it has to follow the loading above. Without a model the
  // members keep their earlier values.
  UpdateData(false);
  return true;
}

bool CPage1Printer::OnKillActive() {
  // Reads the controls into the members. On failure the page stays active and the configuration
  // keeps its old switches.
  if (!UpdateData(true)) return false;
  if (sConfiguration* model = Model()) {
    model->SuppressPrinting = m_SuppressPrinting == 1;
    model->DeleteJobFile = m_DeleteJobFile == 1;
    model->Asynchronous = m_Asynchronous == 1;
  }
  return CKelvaroPage::OnKillActive();
}

void CPage1Printer::Refill() {
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  const sConfiguration* model = Model();
  if (!list) return;
  if (!model) {
    list->DeleteAllItems();
    return;
  }
  uikit::FillReport(
      *list, model->Printers, [](const sPrinter& p) { return p.PrinterAETitle; },
      [](const sPrinter& p) { return p.Description; }, [](const sPrinter& p) { return p.PrinterAddress; },
      [](const sPrinter& p) { return p.PrinterQueue; });
}

void CPage1Printer::OnAdd() {
  sConfiguration* model = Model();
  if (!model) return;
  CPrinterDialog dialog(this);
  // The callback holds the dialog by reference, which works because the dialog outlives its own
  // DoModal call. Index -1 marks a printer that is not in the list yet.
  dialog.m_DicomTestPrint = [this, &dialog](const sPrinter& p) { DicomTestPrint(&dialog, p, -1); };
  // The dialog refuses an AE title that exists ("Printer already exists") and stays open.
  LetDialogCheck(dialog, -1);
  if (dialog.DoModal() == uikit::kIdOk) {
    sPrinter printer;
    dialog.CopyTo(printer);
    model->Printers.AddTail(printer);
  }
  Refill();
}

void CPage1Printer::OnEdit() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  if (!model || !list || list->SelectedCount() != 1) return;
  const int index = list->FirstSelected();
  if (!model->Printers.IsValidIndex(index)) return;
  CPrinterDialog dialog(this);
  dialog.SetFrom(model->Printers.GetAt(index));
  dialog.m_DicomTestPrint = [this, &dialog, index](const sPrinter& p) { DicomTestPrint(&dialog, p, index); };
  LetDialogCheck(dialog, index);
  // The entry is written only on OK; after a cancel it stays as it was.
  if (dialog.DoModal() == uikit::kIdOk) dialog.CopyTo(model->Printers.GetAt(index));
  Refill();
}

void CPage1Printer::LetDialogCheck(CPrinterDialog& dialog, int index) {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return;
  dialog.m_Configuration = &sheet->Configuration;
  dialog.m_Index = index;
  dialog.m_ConfigFolder = sheet->ConfigFolder();
}

void CPage1Printer::OnDelete() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  if (!model || !list || list->SelectedCount() == 0) return;
  const std::vector<int> rows = list->SelectedRows();  // ascending
  // Goes from the last row to the first: with rows 1 and 3 selected, removing 1 first would move
  // entry 3 to position 2 and the next removal would hit the wrong printer.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) model->Printers.RemoveByIndex(*row);
  Refill();
}

void CPage1Printer::OnNetworkPing() {
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  if (!list || list->SelectedCount() != 1) return;
  PingAndReport(list->ItemTextCp1252(list->FirstSelected(), kColumnAddress));
}

void CPage1Printer::OnSendTestPage() {
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  if (!list || list->SelectedCount() != 1) return;
  const int row = list->FirstSelected();
  SendTestPageAndReport(list->ItemTextCp1252(row, kColumnAddress), list->ItemTextCp1252(row, kColumnQueue));
}

void CPage1Printer::OnDicomTestPrint() {
  const sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_PRINTER_LIST);
  if (!model || !list || list->SelectedCount() != 1) return;
  const int index = list->FirstSelected();
  if (!model->Printers.IsValidIndex(index)) return;
  DicomTestPrint(this, model->Printers.GetAt(index), index);
}

void CPage1Printer::DicomTestPrint(QWidget* parent, const sPrinter& printer, int index) {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return;
  // What the sheet shows: the model with this page's switches and the entry as it is edited.
  sConfiguration shown = sheet->Configuration;
  // If the controls cannot be read, the copy keeps the switches of the configuration. The
  // configuration itself is not written here.
  if (UpdateData(true)) {
    shown.SuppressPrinting = m_SuppressPrinting == 1;
    shown.DeleteJobFile = m_DeleteJobFile == 1;
    shown.Asynchronous = m_Asynchronous == 1;
  }
  // With three printers, index -1 appends the tested one as a fourth, while index 1 replaces the
  // second, so edits not yet confirmed in the dialog are tested too.
  if (index < 0) {
    shown.Printers.AddTail(printer);
  } else if (shown.Printers.IsValidIndex(index)) {
    shown.Printers.GetAt(index) = printer;
  }
  RunDicomTestPrint(parent, shown, printer, ServerConfigPath(*sheet), sheet->TestPrintTimeoutMs);
}

// The menu belongs to the list: a request elsewhere, or from the keyboard, shows none.
void CPage1Printer::OnListContextMenu(int, const QPoint& globalPos) {
  if (!ControlContainsScreenPoint(IDC_PRINTER_LIST, globalPos)) return;
  const int selected = List(IDC_PRINTER_LIST)->SelectedCount();
  uikit::PopupMenu menu = LoadMenu(IDR_PRINTER_MENU, 0);
  // With no selection Edit, Delete and the test item are disabled; with one row nothing is; with
  // two or more Delete stays enabled, since OnDelete handles several rows.
  if (selected == 0) {
    menu.EnableByPosition(kMenuEdit, false);
    menu.EnableByPosition(kMenuDelete, false);
    menu.EnableByPosition(kMenuTestPrinter, false);
  } else if (selected >= 2) {
    menu.EnableByPosition(kMenuEdit, false);
    menu.EnableByPosition(kMenuTestPrinter, false);
  }
  menu.Track(globalPos, this);
}
