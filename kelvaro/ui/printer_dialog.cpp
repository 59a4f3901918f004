#include "kelvaro/ui/printer_dialog.h"

#include <iterator>

#include "kelvaro/res/printer_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/printer_checks.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using namespace kelvaro;

namespace {

// The graduation files' fields and their "..." buttons, in the order of kGraduationFiles.
constexpr int kFileFields[] = {IDC_PRN_GRAY_FILE, IDC_PRN_COLOR_FILE, IDC_PRN_RED_FILE, IDC_PRN_GREEN_FILE,
                               IDC_PRN_BLUE_FILE};
constexpr int kBrowseButtons[] = {IDC_PRN_GRAY_BROWSE, IDC_PRN_COLOR_BROWSE, IDC_PRN_RED_BROWSE,
                                  IDC_PRN_GREEN_BROWSE, IDC_PRN_BLUE_BROWSE};
static_assert(std::size(kFileFields) == std::size(kGraduationFiles), "one field per graduation file");
static_assert(std::size(kBrowseButtons) == std::size(kGraduationFiles), "one button per graduation file");

}  // namespace

CPrinterDialog::CPrinterDialog(QWidget* parent) : Dialog(kelvaro::Template(IDD_PRINTER), parent) {
  OnClicked(IDC_PRN_PING, &CPrinterDialog::OnPing);
  OnClicked(IDC_PRN_DICOM_PRINT, &CPrinterDialog::OnDicomPrint);
  OnClicked(IDC_PRN_TEST_PAGE, &CPrinterDialog::OnTestPage);
  OnClicked(IDC_PRN_GRAY_BROWSE, [this] { ChooseFile(m_GrayFile); });
  OnClicked(IDC_PRN_COLOR_BROWSE, [this] { ChooseFile(m_ColorFile); });
  OnClicked(IDC_PRN_RED_BROWSE, [this] { ChooseFile(m_RedFile); });
  OnClicked(IDC_PRN_GREEN_BROWSE, [this] { ChooseFile(m_GreenFile); });
  OnClicked(IDC_PRN_BLUE_BROWSE, [this] { ChooseFile(m_BlueFile); });
  for (int id : {IDC_PRN_GRAY, IDC_PRN_COLOR, IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) {
    OnClicked(id, &CPrinterDialog::ApplyEnableRules);
  }
  WarnWhenLeft(*this, IDC_PRN_AETITLE, [this](const std::string& title) {
    std::string warning = AETitleWarning(title);
    if (warning.empty() && m_Configuration) warning = AETitleClashWarning(title, *m_Configuration, m_Index, true);
    return warning;
  });
  WarnWhenLeft(*this, IDC_PRN_ADDRESS, [](const std::string& address) { return AddressWarning(address); });
  for (std::size_t i = 0; i < std::size(kFileFields); ++i) {
    const std::string what = kGraduationFiles[i].What;
    WarnWhenLeft(*this, kFileFields[i],
                 [this, what](const std::string& path) { return FileWarning(what, path, m_ConfigFolder); });
  }
}

bool CPrinterDialog::TitleTaken(const std::string& aeTitle) const {
  if (!m_Configuration) return false;
  int index = 0;
  for (const sPrinter& p : m_Configuration->Printers) {
    if (index != m_Index && p.PrinterAETitle == aeTitle) return true;
    ++index;
  }
  return false;
}

CPrinterDialog::Graduations CPrinterDialog::Members() const {
  // The members themselves: SetFrom writes through them, CopyTo and OnOK only read.
  auto* self = const_cast<CPrinterDialog*>(this);
  return {{&self->m_Gray, &self->m_Color, &self->m_Red, &self->m_Green, &self->m_Blue},
          {&self->m_GrayFile, &self->m_ColorFile, &self->m_RedFile, &self->m_GreenFile, &self->m_BlueFile}};
}

void CPrinterDialog::SetFrom(const sPrinter& p) {
  m_Description = p.Description;
  m_AETitle = p.PrinterAETitle;
  m_Address = p.PrinterAddress;
  m_Queue = p.PrinterQueue;
  const Graduations members = Members();
  for (std::size_t i = 0; i < std::size(kGraduationFiles); ++i) {
    *members.Uses[i] = p.*kGraduationFiles[i].Use ? 1 : 0;
    *members.Files[i] = p.*kGraduationFiles[i].File;
  }
}

void CPrinterDialog::CopyTo(sPrinter& p) const {
  p.Description = m_Description;
  p.PrinterAETitle = m_AETitle;
  p.PrinterAddress = m_Address;
  p.PrinterQueue = m_Queue;
  const Graduations members = Members();
  for (std::size_t i = 0; i < std::size(kGraduationFiles); ++i) {
    p.*kGraduationFiles[i].Use = *members.Uses[i] == 1;
    p.*kGraduationFiles[i].File = *members.Files[i];
  }
}

void CPrinterDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_PRN_DESCRIPTION, m_Description);
  dx.TextCp1252(IDC_PRN_AETITLE, m_AETitle);
  dx.TextCp1252(IDC_PRN_ADDRESS, m_Address);
  dx.TextCp1252(IDC_PRN_QUEUE, m_Queue);
  dx.Check(IDC_PRN_GRAY, m_Gray);
  dx.Check(IDC_PRN_COLOR, m_Color);
  dx.Check(IDC_PRN_RED, m_Red);
  dx.Check(IDC_PRN_GREEN, m_Green);
  dx.Check(IDC_PRN_BLUE, m_Blue);
  dx.TextCp1252(IDC_PRN_GRAY_FILE, m_GrayFile);
  dx.TextCp1252(IDC_PRN_COLOR_FILE, m_ColorFile);
  dx.TextCp1252(IDC_PRN_RED_FILE, m_RedFile);
  dx.TextCp1252(IDC_PRN_GREEN_FILE, m_GreenFile);
  dx.TextCp1252(IDC_PRN_BLUE_FILE, m_BlueFile);
}

bool CPrinterDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Each help text on its label and on its field, where a screen reader finds it.
  AddTooltip({IDC_PRN_DESCRIPTION_LABEL, IDC_PRN_DESCRIPTION},
             "Description of the printer entry. The description appears only in the configuration file.");
  AddTooltip({IDC_PRN_AETITLE_LABEL, IDC_PRN_AETITLE},
             "Application Entity (AE) Title of the printer entry. It has to be used on the print client to "
             "setup the destination's AE-Title.");
  AddTooltip({IDC_PRN_ADDRESS_LABEL, IDC_PRN_ADDRESS},
             "IP address or hostname of the printer or the server the printer is attached to.");
  AddTooltip({IDC_PRN_QUEUE_LABEL, IDC_PRN_QUEUE},
             "Name of the printer queue (for network printer) or the printer share name at the print server.");
  AddTooltip(IDC_PRN_PING, "Verify that the printer is reachable via network (uses network ping).");
  AddTooltip(IDC_PRN_TEST_PAGE, "Send a PostScript test page to the printer's queue at its address (uses LPR).");
  AddTooltip(IDC_PRN_GRAY, "Apply gray graduation (use Lumetra to create graduation files).");
  AddTooltip(IDC_PRN_COLOR,
             "Apply color graduation (same to red, green and blue; use Lumetra to create graduation files).");
  AddTooltip(IDC_PRN_RED, "Apply red graduation (use Lumetra to create graduation files).");
  AddTooltip(IDC_PRN_GREEN, "Apply green graduation (use Lumetra to create graduation files).");
  AddTooltip(IDC_PRN_BLUE, "Apply blue graduation (use Lumetra to create graduation files).");
  AddTooltip(IDC_PRN_DICOM_PRINT,
             "Send a DICOM test print to this printer through the server on this computer, as a modality does.");
  // The five file fields have no label of their own and their buttons all show "...": each is
  // told apart for screen readers by the graduation file it holds.
  for (std::size_t i = 0; i < std::size(kFileFields); ++i) {
    QString what = QString::fromLatin1(kGraduationFiles[i].What);
    if (QWidget* field = Control(kFileFields[i])) {
      QString name = what;
      name[0] = name[0].toUpper();
      field->setAccessibleName(name);
    }
    if (QWidget* browse = Control(kBrowseButtons[i]))
      browse->setAccessibleDescription(QStringLiteral("Choose the ") + what);
  }
  EnableControl(IDC_PRN_DICOM_PRINT, static_cast<bool>(m_DicomTestPrint));
  SetControlText(uikit::kIdOk, QStringLiteral("Save"));
  SetControlText(uikit::kIdCancel, QStringLiteral("Cancel"));
  ApplyEnableRules();
  // The dialog opens in its first field, where the entry is edited (not on DICOM Print, the first
  // control in the tab order, nor on Save).
  FocusControl(IDC_PRN_DESCRIPTION);
  return true;
}

// Gray's file is usable with Gray set; Color's file with Color set. Color stands for
// red, green and blue together: while it is set those three are cleared and disabled
// (their paths stay in the disabled edits); otherwise each of them enables its file.
void CPrinterDialog::ApplyEnableRules() {
  // A field that cannot be read has said so: the boxes count as they are shown, and nothing is
  // written back over what was typed.
  const bool read = UpdateData(true);
  if (!read) {
    m_Gray = IsChecked(IDC_PRN_GRAY);
    m_Color = IsChecked(IDC_PRN_COLOR);
    m_Red = IsChecked(IDC_PRN_RED);
    m_Green = IsChecked(IDC_PRN_GREEN);
    m_Blue = IsChecked(IDC_PRN_BLUE);
  }
  const bool gray = m_Gray == 1;
  EnableControl(IDC_PRN_GRAY_FILE, gray);
  EnableControl(IDC_PRN_GRAY_BROWSE, gray);

  const bool color = m_Color == 1;
  EnableControl(IDC_PRN_COLOR_FILE, color);
  EnableControl(IDC_PRN_COLOR_BROWSE, color);
  if (color) {
    m_Red = m_Green = m_Blue = 0;
  }
  const struct {
    int check, edit, button;
    int state;
  } channels[] = {
      {IDC_PRN_RED, IDC_PRN_RED_FILE, IDC_PRN_RED_BROWSE, m_Red},
      {IDC_PRN_GREEN, IDC_PRN_GREEN_FILE, IDC_PRN_GREEN_BROWSE, m_Green},
      {IDC_PRN_BLUE, IDC_PRN_BLUE_FILE, IDC_PRN_BLUE_BROWSE, m_Blue},
  };
  for (const auto& c : channels) {
    EnableControl(c.check, !color);
    EnableControl(c.edit, !color && c.state == 1);
    EnableControl(c.button, !color && c.state == 1);
    if (!read) CheckButton(c.check, c.state);
  }
  if (read) UpdateData(false);
}

void CPrinterDialog::ChooseFile(std::string& path) {
  if (!UpdateData(true)) return;
  uikit::FileRequest request;
  request.open = true;
  request.filter = "All Files (*.*)|*.*||";
  std::string chosen;
  // The chooser gives a native (UTF-8) path; the configuration holds Windows-1252. A path it
  // cannot hold is refused (the field keeps what it had).
  if (uikit::CurrentPrompts().ChooseFile(request, chosen)) uikit::ChosenPathToCp1252(chosen, path);
  UpdateData(false);
}

void CPrinterDialog::OnPing() {
  if (!UpdateData(true)) return;
  PingAndReport(m_Address);
  UpdateData(false);
}

void CPrinterDialog::OnTestPage() {
  if (!UpdateData(true)) return;
  SendTestPageAndReport(m_Address, m_Queue);
  UpdateData(false);
}

void CPrinterDialog::OnDicomPrint() {
  if (!UpdateData(true) || !m_DicomTestPrint) return;
  sPrinter printer;
  CopyTo(printer);
  m_DicomTestPrint(printer);
  UpdateData(false);
}

void CPrinterDialog::OnOK() {
  if (!UpdateData(true)) return;
  std::string problem;
  if (m_Description.empty() || m_AETitle.empty() || m_Address.empty() || m_Queue.empty()) {
    problem = "Fill out all fields.";
  } else {
    // The first graduation file in use without a path: "Gray graduation file is empty."
    const Graduations members = Members();
    for (std::size_t i = 0; i < std::size(kGraduationFiles) && problem.empty(); ++i) {
      if (*members.Uses[i] == 1 && members.Files[i]->empty()) problem = WarningSentence(std::string(kGraduationFiles[i].What) + " is empty");
    }
  }
  if (!problem.empty()) {
    uikit::MessageBox(problem, uikit::Icon::Error);
    return;
  }
  // Another entry's AE title: said here, so that nothing typed is lost.
  if (TitleTaken(m_AETitle)) {
    uikit::MessageBox("Printer already exists", uikit::Icon::Exclamation);
    FocusControl(IDC_PRN_AETITLE);
    return;
  }
  EndDialog(uikit::kIdOk);
}
