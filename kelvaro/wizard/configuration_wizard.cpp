/*
 * Collects a first configuration over five pages that share one WizardAnswers owned by the sheet.
 * On pages 1 to 4, DoDataExchange moves values between controls and members, and OnWizardNext
 * reads them, checks them and only then copies them into the shared answers. It returns -1 to stay
 * on the page and 0 to go on, so a refused Next leaves the stored answers as they were. Page 5
 * asks nothing and builds its summary from the shared answers whenever it is activated. The pages
 * reach the sheet through Sheet(), so they have to be added to a CConfigurationWizard before their
 * answers are used.
 */
#include "kelvaro/wizard/configuration_wizard.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "kelvaro/res/resources.h"
#include "kelvaro/res/wizard_resources.h"
#include "kelvaro/server/ping.h"
#include "kelvaro/ui/field_step.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/key_fields.h"
#include "kelvaro/ui/printer_checks.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"
#include "uikit/units.h"

using namespace kelvaro;
using uikit::Buttons;
using uikit::Icon;

// The extern declaration in the header gives this constant external linkage. Without it, a const
// at namespace scope would be local to this file and the gallery could not link to it.
const char* const kWizardFinishQuestion =
    "Do you want to save the settings and close the Kelvaro or do you want to proceed to be able to change "
    "more settings manually?";

const char* const kWizardCancelQuestion =
    "Do you really want to cancel the wizard? The answers given so far will be lost.";


// ---------------------------------------------------------------------------
// What the pages share

CWizPage::CWizPage(int templateId) : PropertyPage(kelvaro::Template(templateId)) {}

// The cast is unchecked, so these pages belong on a CConfigurationWizard and on no other sheet. A
// null Sheet() stays null, which OnQueryCancel tests for.
CConfigurationWizard* CWizPage::Wizard() const { return static_cast<CConfigurationWizard*>(Sheet()); }

// Dereferences the wizard without a test: call it only while the page is on its sheet.
WizardAnswers& CWizPage::Answers() const { return Wizard()->Answers; }

// Every message of a Next step: error icon, one OK button.
void CWizPage::RefuseField(int id, const std::string& message) {
  // A control without a field name gets the message alone, with no empty "Field:" line.
  const std::string name = FieldName(id);
  uikit::MessageBox(name.empty() ? message : message + "\nField: " + name, Icon::Error, Buttons::Ok);
  // Comes after the message box has been answered, so that the focus ends on the field to correct.
  FocusControl(id);
}

// Returns true to let the wizard close. Two things count as answers: the wizard's Answered flag,
// set by a successful Next, and a page's Edited(), which also covers input that no Next has stored
// yet. A description typed on page 2 is therefore asked about even if the user cancels right
// there.
bool CWizPage::OnQueryCancel() {
  CConfigurationWizard* wizard = Wizard();
  if (!wizard) return true;
  bool answered = wizard->Answered;
  // The pages are of four different classes, so the casts give the braced list the single element
  // type it needs. Page 5 is left out because it takes no input.
  for (CWizPage* page : {static_cast<CWizPage*>(&wizard->m_Page1), static_cast<CWizPage*>(&wizard->m_Page2),
                         static_cast<CWizPage*>(&wizard->m_Page3), static_cast<CWizPage*>(&wizard->m_Page4)})
    answered = answered || page->Edited();
  if (!answered) return true;
  // Any answer but Yes keeps the wizard open.
  return uikit::MessageBox(kWizardCancelQuestion, Icon::Exclamation, Buttons::YesNo, uikit::DefaultButton::No) ==
         uikit::Answer::Yes;
}

// The flags choose the caption as well as the enabled buttons: with kWizFinish the finish button
// gets its text, otherwise the next button does. Each page calls this from OnSetActive because the
// buttons belong to the sheet and would otherwise keep the state of the page shown before.
void CWizPage::SetButtons(unsigned flags) {
  uikit::PropertySheet* sheet = Sheet();
  if (!sheet) return;
  sheet->SetWizardButtons(flags);
  if (flags & uikit::kWizFinish) {
    sheet->SetButtonText(uikit::kIdFinish, QStringLiteral("Finish"));
  } else {
    sheet->SetButtonText(uikit::kIdNext, QStringLiteral("Next"));
  }
  sheet->SetButtonText(uikit::kIdBack, QStringLiteral("Back"));
  sheet->SetButtonText(uikit::kIdCancel, QStringLiteral("Cancel"));
}

// ---------------------------------------------------------------------------
// Page 1

CWizPage1::CWizPage1() : CWizPage(kelvaro::IDD_WIZ_PAGE1) {}

// A file name, not a text of the configuration: UTF-8.
void CWizPage1::DoDataExchange(uikit::DataExchange& dx) { dx.TextUtf8(IDC_WIZ1_CONFIG_NAME, m_ConfigName); }

bool CWizPage1::OnSetActive() {
  // The first page has nothing to go back to, so kWizBack is left out.
  SetButtons(uikit::kWizNext);
  return CWizPage::OnSetActive();
}

int CWizPage1::OnWizardNext() {
  // A false result means that a field could not be read. The members are then not to be relied on,
  // so nothing is checked or stored.
  if (!UpdateData(true)) return -1;
  if (m_ConfigName.empty()) {
    // The page's one field: the message needs no name for it.
    uikit::MessageBox("No name for the configuration entered.\nPlease, enter a name.", Icon::Error, Buttons::Ok);
    FocusControl(IDC_WIZ1_CONFIG_NAME);
    return -1;
  }
  Answers().ConfigName = m_ConfigName;
  // From here on Cancel asks first, whatever the pages' Edited() says.
  Wizard()->Answered = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Page 2

CWizPage2::CWizPage2() : CWizPage(kelvaro::IDD_WIZ_PAGE2) {
  OnClicked(IDC_WIZ2_PING, &CWizPage2::OnPing);
  // Both buttons share one handler, which finds out for itself which of them is selected.
  OnClicked(IDC_WIZ2_NETWORK_PRINTER, &CWizPage2::ApplyPrinterKind);
  OnClicked(IDC_WIZ2_LOCAL_PRINTER, &CWizPage2::ApplyPrinterKind);
  // The two kinds have no label of their own: their group is named for screen readers.
  NameRadioGroup(IDC_WIZ2_NETWORK_PRINTER, "Printer kind");
  // These warnings come while the user is still on the page. OnWizardNext repeats the AE title
  // check and refuses a bad title, but tests the address only for being empty.
  WarnWhenLeft(*this, IDC_WIZ2_AE_TITLE, [](const std::string& title) { return AETitleWarning(title); });
  WarnWhenLeft(*this, IDC_WIZ2_ADDRESS, [](const std::string& address) { return AddressWarning(address); });
}

void CWizPage2::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_WIZ2_DESCRIPTION, m_Description);
  dx.TextCp1252(IDC_WIZ2_AE_TITLE, m_PrinterAETitle);
  dx.TextCp1252(IDC_WIZ2_ADDRESS, m_PrinterAddress);
  dx.TextCp1252(IDC_WIZ2_QUEUE, m_PrinterQueue);
  dx.Check(IDC_WIZ2_GRAYSCALE, m_PrintAllAsGrayscale);
  // The radio group starts at the network button, so its index is 0 for a network printer and 1
  // for a local one, the values ApplyPrinterKind tests.
  dx.Radio(IDC_WIZ2_NETWORK_PRINTER, m_PrinterKind);
}

bool CWizPage2::OnInitDialog() {
  CWizPage::OnInitDialog();
  AddTooltip(IDC_WIZ2_GRAYSCALE,
             "All images will be printed as grayscale regardless whether they are in color or not.");
  // Label and field are passed together so that both show the same tooltip.
  AddTooltip({IDC_WIZ2_DESCRIPTION_LABEL, IDC_WIZ2_DESCRIPTION},
             "Description of the printer entry. The description appears only in the configuration file.");
  AddTooltip({IDC_WIZ2_AE_TITLE_LABEL, IDC_WIZ2_AE_TITLE},
             "Application Entity (AE) Title of the printer entry. It has to be used on the print client to set "
             "up the destination's AE-Title.");
  AddTooltip(IDC_WIZ2_NETWORK_PRINTER,
             "The printer is either a network printer or locally attached to a computer (server). For local "
             "printer the queue name represents the printer share name.");
  AddTooltip({IDC_WIZ2_ADDRESS_LABEL, IDC_WIZ2_ADDRESS},
             "IP address or hostname of the printer or the server the printer is attached to.");
  AddTooltip(IDC_WIZ2_PING,
             "Check if the network printer or the server the printer is attached to is reachable via network.");
  AddTooltip({IDC_WIZ2_QUEUE_LABEL, IDC_WIZ2_QUEUE}, "The printer share name.");
  return true;
}

bool CWizPage2::OnSetActive() {
  SetButtons(uikit::kWizBack | uikit::kWizNext);
  CWizPage::OnSetActive();
  // The queue field and the note depend on the selected kind, so they are set when the page
  // appears as well as on a click.
  ApplyPrinterKind();
  return true;
}

// Reads the page first so that the UpdateData(false) at the end writes back what the user has
// typed in the other fields instead of older member values.
void CWizPage2::ApplyPrinterKind() {
  // A field that cannot be read has said so: the kind counts as it is shown, and only the queue
  // is written, not the other fields over what was typed.
  const bool read = UpdateData(true);
  // The member may be stale after a failed read, so the kind comes straight from the button. Every
  // state other than checked counts as network.
  if (!read) m_PrinterKind = IsChecked(IDC_WIZ2_LOCAL_PRINTER) == 1 ? 1 : 0;
  const bool local = m_PrinterKind == 1;
  // The fixed "queue" lets a network printer pass the empty check in OnWizardNext although its
  // field is disabled. The empty text for a local printer makes the user enter the share name
  // before Next goes on.
  m_PrinterQueue = local ? std::string() : std::string("queue");
  EnableControl(IDC_WIZ2_QUEUE, local);
  ShowControl(IDC_WIZ2_LOCAL_NOTE, local);
  if (read) {
    UpdateData(false);
  } else {
    SetControlText(IDC_WIZ2_QUEUE, m_PrinterQueue);
  }
}

// Pings the address as it now stands in the field, not the one stored by an earlier Next. The
// outcome is only reported: Next does not depend on it.
void CWizPage2::OnPing() {
  if (!UpdateData(true)) return;
  PingAndReport(m_PrinterAddress, PingTimeoutMs);
  UpdateData(false);
}

int CWizPage2::OnWizardNext() {
  // The chain below tests the fields in a fixed order and stops at the first empty one. With a
  // title entered but neither address nor queue, the address is named. The value 0 stands for
  // "none missing", so no control here may have the id 0. The description is not tested because it
  // may stay empty.
  if (!UpdateData(true)) return -1;
  // The first empty field is named, and has the focus.
  const int missing = m_PrinterAETitle.empty()   ? IDC_WIZ2_AE_TITLE
                      : m_PrinterAddress.empty() ? IDC_WIZ2_ADDRESS
                      : m_PrinterQueue.empty()   ? IDC_WIZ2_QUEUE
                                                 : 0;
  if (missing) {
    RefuseField(missing, "Missing values.\nPlease, fill out all edit fields.");
    return -1;
  }
  // The summary tells the print clients this AE title: it must be one DICOM allows.
  if (const std::string warning = AETitleWarning(m_PrinterAETitle); !warning.empty()) {
    RefuseField(IDC_WIZ2_AE_TITLE, WarningSentence(warning));
    return -1;
  }
  WizardAnswers& a = Answers();
  a.Description = m_Description;
  a.PrinterAETitle = m_PrinterAETitle;
  a.PrinterAddress = m_PrinterAddress;
  a.PrinterQueue = m_PrinterQueue;
  // The check box asks the opposite of what is stored: ticked (1) gives false, unticked (0) gives
  // true.
  a.SupportsColorImage = m_PrintAllAsGrayscale != 1;
  Wizard()->Answered = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Page 3

CWizPage3::CWizPage3() : CWizPage(kelvaro::IDD_WIZ_PAGE3) {
  OnUpDown(IDC_WIZ3_DISTANCE_ARROWS, &CWizPage3::OnDistanceArrows);
}

void CWizPage3::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_WIZ3_LAYOUT_TITLE, m_LayoutName);
  // The two index fields hold -1 while nothing is selected. The densities below are exchanged as
  // text, so an empty string marks them as missing.
  dx.ComboIndex(IDC_WIZ3_PAPER_SIZE, m_PaperIndex);
  dx.ComboIndex(IDC_WIZ3_ORIENTATION, m_OrientationIndex);
  dx.ComboText(IDC_WIZ3_BORDER_DENSITY, m_BorderDensity);
  dx.ComboText(IDC_WIZ3_EMPTY_IMAGE_DENSITY, m_EmptyImageDensity);
  dx.Real(IDC_WIZ3_IMAGE_DISTANCE, m_ImageDistance);
  dx.Check(IDC_WIZ3_TRIM, m_Trim);
}

bool CWizPage3::OnInitDialog() {
  CWizPage::OnInitDialog();
  AddTooltip({IDC_WIZ3_LAYOUT_TITLE_LABEL, IDC_WIZ3_LAYOUT_TITLE},
             "The name of the paper size. The name has to correspond with the name you configure in the print "
             "clients, i.e. '14INX17IN'.");
  AddTooltip({IDC_WIZ3_PAPER_SIZE_LABEL, IDC_WIZ3_PAPER_SIZE},
             "The used size for each output page. You have to configure the printer since the created page size "
             "can differ with the real paper medium size of the printer.");
  AddTooltip({IDC_WIZ3_ORIENTATION_LABEL, IDC_WIZ3_ORIENTATION},
             "The page orientation. Choose between PORTRAIT or LANDSCAPE.");
  AddTooltip({IDC_WIZ3_BORDER_DENSITY_LABEL, IDC_WIZ3_BORDER_DENSITY}, "Density of the border around the image areas.");
  AddTooltip({IDC_WIZ3_EMPTY_IMAGE_DENSITY_LABEL, IDC_WIZ3_EMPTY_IMAGE_DENSITY},
             "Density of the background of the image areas on the page.");
  AddTooltip({IDC_WIZ3_IMAGE_DISTANCE_LABEL, IDC_WIZ3_IMAGE_DISTANCE},
             "Distance between images (image boxes), in pt, e.g. 14.17 pt = 5 mm = 0.2 inch.");
  AddTooltip(IDC_WIZ3_TRIM, "Print trim (border) around the images.");
  return true;
}

bool CWizPage3::OnSetActive() {
  SetButtons(uikit::kWizBack | uikit::kWizNext);
  return CWizPage::OnSetActive();
}

// Up to the wizard's end, down to the page's.
void CWizPage3::OnDistanceArrows(int delta) {
  // The limits come from the settings table, so a change there reaches the arrows without an edit
  // here. One step is 0.01 pt.
  const config::sSettingKey& key = config::SettingKey("ImageDistance");
  StepField(*this, IDC_WIZ3_IMAGE_DISTANCE, delta, m_ImageDistance, 0.01, key.Wizard.High, key.Steps.Low);
}

int CWizPage3::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // An index of 0 is a valid choice, the first entry of the list, so the indexes are tested for
  // being negative and not for being zero.
  const int missing = m_LayoutName.empty()          ? IDC_WIZ3_LAYOUT_TITLE
                      : m_PaperIndex < 0             ? IDC_WIZ3_PAPER_SIZE
                      : m_OrientationIndex < 0       ? IDC_WIZ3_ORIENTATION
                      : m_BorderDensity.empty()      ? IDC_WIZ3_BORDER_DENSITY
                      : m_EmptyImageDensity.empty()  ? IDC_WIZ3_EMPTY_IMAGE_DENSITY
                                                     : 0;
  if (missing) {
    RefuseField(missing, "Missing values. Please, make a selection in all fields.");
    return -1;
  }
  WizardAnswers& a = Answers();
  a.LayoutName = m_LayoutName;
  a.PaperIndex = m_PaperIndex;
  a.OrientationIndex = m_OrientationIndex;
  a.BorderDensity = m_BorderDensity;
  a.EmptyImageDensity = m_EmptyImageDensity;
  a.ImageDistance = m_ImageDistance;
  // The check box state is an int in the page and a bool in the answers; only 1 counts as ticked.
  a.Trim = m_Trim == 1;
  Wizard()->Answered = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Page 4

CWizPage4::CWizPage4() : CWizPage(kelvaro::IDD_WIZ_PAGE4) {
  OnUpDown(IDC_WIZ4_PORT_ARROWS, &CWizPage4::OnPortArrows);
}

void CWizPage4::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_WIZ4_SERVER_NAME, m_PrinterName);
  dx.Int(IDC_WIZ4_PORT, m_Port);
  dx.Check(IDC_WIZ4_GRAYSCALE_CLASS, m_BasicGrayscaleMetaSOPClass);
  dx.Check(IDC_WIZ4_COLOR_CLASS, m_BasicColorMetaSOPClass);
}

bool CWizPage4::OnInitDialog() {
  CWizPage::OnInitDialog();
  AddTooltip({IDC_WIZ4_SERVER_NAME_LABEL, IDC_WIZ4_SERVER_NAME},
             "Name of the print server. The name is part of the status information sent to clients.");
  AddTooltip({IDC_WIZ4_PORT_LABEL, IDC_WIZ4_PORT}, "The server TCP/IP listening port to receive print requests, e.g. 104.");
  AddTooltip(IDC_WIZ4_GRAYSCALE_CLASS, "Enables support of the 'BasicGrayScaleMetaSOPClass' to accept grayscale images.");
  AddTooltip(IDC_WIZ4_COLOR_CLASS, "Enables support of the 'BasicColorMetaSOPClass' to accept color images.");
  return true;
}

bool CWizPage4::OnSetActive() {
  SetButtons(uikit::kWizBack | uikit::kWizNext);
  return CWizPage::OnSetActive();
}

// Up to the wizard's end, down to the page's: 0 can be stepped to, and Next refuses it.
void CWizPage4::OnPortArrows(int delta) {
  // IntEnd makes whole numbers of the table's range ends for the integer port field. The distance
  // on page 3 is a real number and takes them as they are.
  const config::sSettingKey& key = config::SettingKey("Port");
  StepField(*this, IDC_WIZ4_PORT, delta, m_Port, 1, IntEnd(key.Wizard.High), IntEnd(key.Steps.Low));
}

int CWizPage4::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  if (m_PrinterName.empty()) {
    RefuseField(IDC_WIZ4_SERVER_NAME, "Please, fill in a name.");
    return -1;
  }
  // The check and the numbers in the message come from the same range, so they cannot drift apart.
  // Both ends are allowed: a port equal to Low or High passes.
  const config::sRange& ports = config::SettingKey("Port").Wizard;
  if (m_Port < ports.Low || m_Port > ports.High) {
    RefuseField(IDC_WIZ4_PORT, "Please, use a port between " + std::to_string(IntEnd(ports.Low)) + " and " +
                                   std::to_string(IntEnd(ports.High)) +
                                   ". Make sure the port is not in use\nby another application. The DICOM MORVIDA "
                                   "server will not work if the selected port\nis already in use.");
    return -1;
  }
  // Stored only after both checks, so the summary on the next page never shows a port that was
  // refused here.
  WizardAnswers& a = Answers();
  a.PrinterName = m_PrinterName;
  a.BasicGrayscaleMetaSOPClass = m_BasicGrayscaleMetaSOPClass == 1;
  a.BasicColorMetaSOPClass = m_BasicColorMetaSOPClass == 1;
  a.Port = m_Port;
  Wizard()->Answered = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Page 5

CWizPage5::CWizPage5() : CWizPage(kelvaro::IDD_WIZ_PAGE5) {}

bool CWizPage5::OnInitDialog() {
  CWizPage::OnInitDialog();
  // Tab stops every 32 dialog units line up the summary's values.
  if (auto* edit = ControlAs<QPlainTextEdit>(IDC_WIZ5_SUMMARY)) edit->setTabStopDistance(uikit::DuToPxX(32));
  return true;
}

bool CWizPage5::OnSetActive() {
  SetButtons(uikit::kWizBack | uikit::kWizFinish);
  // The base class activation runs before the summary is set, so the text written below is the
  // last one put into the field.
  CWizPage::OnSetActive();
  // Replaced on every activation: going back and changing an answer changes the summary.
  SetControlText(IDC_WIZ5_SUMMARY, WizardSummary(Answers()));
  if (auto* edit = ControlAs<QPlainTextEdit>(IDC_WIZ5_SUMMARY)) {
    // textCursor() returns a copy, so clearing its selection changes nothing on screen until
    // setTextCursor gives it back to the field. The summary then appears without highlighted text.
    QTextCursor cursor = edit->textCursor();
    cursor.clearSelection();
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
  }
  // The focus is on Finish, outside the page: a screen reader that comes to the page hears its text
  // and the summary with Finish, as it would not read them otherwise.
  if (QPushButton* finish = Sheet() ? Sheet()->Button(uikit::kIdFinish) : nullptr) {
    // Joins the page's non-empty static texts, one a line, and puts the summary after them. The
    // description is set again on each activation, so it follows changed answers just as the
    // visible text does.
    QString shown;
    for (const uikit::ControlTemplate& c : Template().controls)
      if (c.kind == uikit::Kind::Static && !c.text.empty()) shown += QString::fromStdString(c.text) + QChar('\n');
    finish->setAccessibleDescription(shown + ControlText(IDC_WIZ5_SUMMARY));
  }
  return true;
}

// ---------------------------------------------------------------------------
// The wizard sheet

CConfigurationWizard::CConfigurationWizard(QWidget* parent)
    : PropertySheet(std::string("Configuration Wizard"), parent, 0) {
  setObjectName(QStringLiteral("CConfigurationWizard"));
  SetWizardMode();
  // The order of these calls is the order of the pages, and the gallery selects them by position,
  // 0 to 4. The summary has to stay last because it needs the answers of the other four.
  AddPage(&m_Page1);
  AddPage(&m_Page2);
  AddPage(&m_Page3);
  AddPage(&m_Page4);
  AddPage(&m_Page5);
}

// Members are destroyed before the PropertySheet base, so the page pointers given to AddPage are
// no longer valid once the base destructor runs.
CConfigurationWizard::~CConfigurationWizard() = default;

// ---------------------------------------------------------------------------
// The question after Finish

CWizardFinishDlg::CWizardFinishDlg(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_WIZARD_FINISH), parent) {}

// The question is a member that the caller fills after construction and before the dialog is
// shown, as the gallery does with kWizardFinishQuestion.
void CWizardFinishDlg::DoDataExchange(uikit::DataExchange& dx) { dx.TextUtf8(kelvaro::IDC_WIZARD_QUESTION, m_Question); }
