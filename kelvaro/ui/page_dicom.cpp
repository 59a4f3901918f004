#include "kelvaro/ui/page_dicom.h"

#include <climits>

#include "kelvaro/res/resources.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/field_step.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/server_check_dialog.h"

using namespace kelvaro;

namespace {

int Ticked(bool on) { return on ? 1 : 0; }
bool IsTicked(int state) { return state == 1; }

}  // namespace

CPage3Dicom::CPage3Dicom() : CKelvaroPage(kelvaro::IDD_PAGE3_DICOM) {
  OnUpDown(IDC_DICOM_COPIES_ARROWS, &CPage3Dicom::OnCopiesArrows);
  OnClicked(IDC_DICOM_PRINT_ALL_GRAYSCALE, &CPage3Dicom::OnPrintAllInGrayscale);
  OnClicked(IDC_DICOM_TEST_SERVER, &CPage3Dicom::OnTestServer);
  WarnWhenLeft(*this, IDC_DICOM_SERVER_AE_TITLE, [this](const std::string& title) {
    std::string warning = AETitleWarning(title);
    CKelvaro* sheet = KelvaroSheet();
    if (warning.empty() && sheet) warning = AETitleClashWarning(title, sheet->Configuration, -1, false);
    return warning;
  });
}

void CPage3Dicom::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_DICOM_PRINTER_NAME, m_PrinterName);
  dx.Check(IDC_DICOM_GRAYSCALE_CLASS, m_BasicGrayscaleMetaSOPClass);
  dx.Check(IDC_DICOM_COLOR_CLASS, m_BasicColorMetaSOPClass);
  dx.Check(IDC_DICOM_ANNOTATION, m_Annotation);
  dx.Check(IDC_DICOM_PRINT_JOB, m_PrintJob);
  dx.Int(IDC_DICOM_COPIES, m_Copies, kCopiesMin, kCopiesMax);
  dx.TextCp1252(IDC_DICOM_LABEL, m_Label);
  dx.Check(IDC_DICOM_USE_CMYK, m_UseCMYK);
  dx.Check(IDC_DICOM_PRINT_ALL_GRAYSCALE, m_PrintAllInGrayscale);
  dx.Check(IDC_DICOM_LENIENT_MODE, m_LenientMode);
  dx.Check(IDC_DICOM_IGNORE_MAGNIFICATION, m_IgnoreMagnificationType);
  dx.Check(IDC_DICOM_IGNORE_CONFIGURATION, m_IgnoreConfigurationInformation);
  dx.Check(IDC_DICOM_SKIP_IMAGE_PIXEL, m_SkipImagePixel);
  dx.Int(IDC_DICOM_PORT, m_Port, kPortMin, kPortMax);
  dx.ComboIndex(IDC_DICOM_MEDIUM, m_MediumType);
  dx.ComboIndex(IDC_DICOM_DESTINATION, m_Destination);
  dx.ComboIndex(IDC_DICOM_PRIORITY, m_Priority);
  dx.Check(IDC_DICOM_IGNORE_ANNOTATION_FORMAT, m_IgnoreAnnotationFormat);
  dx.TextCp1252(IDC_DICOM_SERVER_AE_TITLE, m_ServerAETitle);
  dx.Check(IDC_DICOM_CHECK_AE_TITLES, m_CheckAETitles);
}

bool CPage3Dicom::OnInitDialog() {
  CKelvaroPage::OnInitDialog();
  AddTooltip({IDC_DICOM_PRINTER_NAME_LABEL, IDC_DICOM_PRINTER_NAME},
             "Name of the print server. The name is part of the status information sent to clients.");
  AddTooltip(IDC_DICOM_GRAYSCALE_CLASS,
             "Enables support of the 'BasicGrayScaleMetaSOPClass' to accept grayscale images.");
  AddTooltip(IDC_DICOM_COLOR_CLASS, "Enables support of the 'BasicColorMetaSOPClass' to accept color images.");
  AddTooltip(IDC_DICOM_ANNOTATION, "Enables support of the 'AnnotationSOPClass'.");
  AddTooltip(IDC_DICOM_PRINT_JOB,
             "Enables support of the 'PrintJobSOPClass' which provides job status information during the "
             "processing to the print clients.");
  AddTooltip({IDC_DICOM_COPIES_LABEL, IDC_DICOM_COPIES}, "Number of copies (if session is printed).");
  AddTooltip({IDC_DICOM_PRIORITY_LABEL, IDC_DICOM_PRIORITY}, "Print Priority. Supported values: HIGH, MED, LOW");
  AddTooltip({IDC_DICOM_MEDIUM_LABEL, IDC_DICOM_MEDIUM},
             "Print Medium. The client may transmit any Code String. The server accepts everything. "
             "Predefined: FILM, PAPER");
  AddTooltip({IDC_DICOM_DESTINATION_LABEL, IDC_DICOM_DESTINATION},
             "Print destination. Legal values are 'MAGAZINE' and 'PROCESSOR'.");
  AddTooltip({IDC_DICOM_LABEL_LABEL, IDC_DICOM_LABEL},
             "Label of the print session. A serial number per session is appended to this string.");
  AddTooltip(IDC_DICOM_USE_CMYK,
             "If enabled the print server will create CMYK data instead of RGB data when printing color "
             "images.");
  AddTooltip(IDC_DICOM_PRINT_ALL_GRAYSCALE,
             "If enabled the server only prints in grayscale regardless whether the images are colored or "
             "not.");
  AddTooltip(IDC_DICOM_LENIENT_MODE, "If enabled the server ignores unknown attributes in N-CREATE and N-SET requests.");
  AddTooltip(IDC_DICOM_IGNORE_MAGNIFICATION,
             "If enabled the server ignores any magnification type sent by the print client.");
  AddTooltip(IDC_DICOM_IGNORE_CONFIGURATION,
             "If enabled the server ignores any unknown configuration information string sent by the print "
             "client.");
  AddTooltip(IDC_DICOM_IGNORE_ANNOTATION_FORMAT,
             "If enabled the server ignores any annotation format ID information sent by the print client.");
  AddTooltip(IDC_DICOM_SKIP_IMAGE_PIXEL,
             "If enabled the server does not return the complete 'preformatted image sequence' in N-SET "
             "response messages.");
  AddTooltip({IDC_DICOM_PORT_LABEL, IDC_DICOM_PORT}, "Server TCP/IP listening port, e.g. 104.");
  AddTooltip({IDC_DICOM_SERVER_AE_TITLE_LABEL, IDC_DICOM_SERVER_AE_TITLE},
             "The server's own Application Entity (AE) Title. The print clients call it as the AE title of the "
             "print server; 'Test server' uses it too.");
  AddTooltip(IDC_DICOM_CHECK_AE_TITLES,
             "If enabled the server checks the AE titles of the associations the print clients request.");
  return true;
}

void CPage3Dicom::LoadFrom(const sConfiguration& c) {
  m_PrinterName = c.PrinterName;
  m_BasicGrayscaleMetaSOPClass = Ticked(c.BasicGrayscaleMetaSOPClass);
  m_BasicColorMetaSOPClass = Ticked(c.BasicColorMetaSOPClass);
  m_Annotation = Ticked(c.Annotation);
  m_PrintJob = Ticked(c.PrintJob);
  m_Copies = c.Copies;
  m_Priority = c.Priority;
  m_MediumType = c.MediumType;
  m_Destination = c.Destination;
  m_Label = c.Label;
  m_UseCMYK = Ticked(c.UseCMYK);
  m_PrintAllInGrayscale = Ticked(!c.SupportsColorImage);
  m_LenientMode = Ticked(c.LenientMode);
  m_IgnoreMagnificationType = Ticked(c.IgnoreMagnificationType);
  m_IgnoreConfigurationInformation = Ticked(c.IgnoreConfigurationInformation);
  m_IgnoreAnnotationFormat = Ticked(c.IgnoreAnnotationFormat);
  m_SkipImagePixel = Ticked(c.SkipImagePixel);
  m_Port = c.Port;
  m_ServerAETitle = c.ServerAETitle;
  m_CheckAETitles = Ticked(c.CheckAETitles);
}

void CPage3Dicom::StoreTo(sConfiguration& c) const {
  c.PrinterName = m_PrinterName;
  c.BasicGrayscaleMetaSOPClass = IsTicked(m_BasicGrayscaleMetaSOPClass);
  c.BasicColorMetaSOPClass = IsTicked(m_BasicColorMetaSOPClass);
  c.Annotation = IsTicked(m_Annotation);
  c.PrintJob = IsTicked(m_PrintJob);
  c.Copies = m_Copies;
  c.Priority = m_Priority;
  c.MediumType = m_MediumType;
  c.Destination = m_Destination;
  c.Label = m_Label;
  c.UseCMYK = IsTicked(m_UseCMYK);
  c.SupportsColorImage = !IsTicked(m_PrintAllInGrayscale);
  c.LenientMode = IsTicked(m_LenientMode);
  c.IgnoreMagnificationType = IsTicked(m_IgnoreMagnificationType);
  c.IgnoreConfigurationInformation = IsTicked(m_IgnoreConfigurationInformation);
  c.IgnoreAnnotationFormat = IsTicked(m_IgnoreAnnotationFormat);
  c.SkipImagePixel = IsTicked(m_SkipImagePixel);
  c.Port = m_Port;
  c.ServerAETitle = m_ServerAETitle;
  c.CheckAETitles = IsTicked(m_CheckAETitles);
}

bool CPage3Dicom::OnSetActive() {
  CKelvaroPage::OnSetActive();
  if (CKelvaro* sheet = KelvaroSheet()) LoadFrom(sheet->Configuration);
  UpdateData(false);
  return true;
}

bool CPage3Dicom::OnKillActive() {
  // A field that fails its check has shown its message: the page stays, the model is unchanged.
  if (!UpdateData(true)) return false;
  if (CKelvaro* sheet = KelvaroSheet()) StoreTo(sheet->Configuration);
  return CKelvaroPage::OnKillActive();
}

void CPage3Dicom::OnCopiesArrows(int delta) {
  // No bounds: leaving the page checks the range.
  StepField(*this, IDC_DICOM_COPIES, delta, m_Copies, 1, INT_MAX, INT_MIN);
}

void CPage3Dicom::OnTestServer() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet || !UpdateData(true)) return;
  // The page's values as they stand, whether or not the page has been left yet.
  sConfiguration configuration = sheet->Configuration;
  StoreTo(configuration);
  RunServerCheck(this, configuration, sheet->ServerCheckTimeoutMs);
}
