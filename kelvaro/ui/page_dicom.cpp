/*
 * Edits the server's DICOM settings on a page of the main sheet, moving each value between the
 * sheet's configuration, the page's members and the controls. One table of fields drives the
 * exchange, the loading, the storing, the arrows and the range warnings, so a setting shown as it
 * is needs only a row there and a member. Activation copies the model into the members and then
 * shows them; leaving reads the controls with their checks and only then writes the model. The
 * grayscale box is the exception, since it shows its setting inverted and is loaded and stored by
 * hand. The server test works on a copy of the configuration, so it can use values that have not
 * been stored yet.
 */
#include "kelvaro/ui/page_dicom.h"

#include "kelvaro/res/resources.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/key_fields.h"
#include "kelvaro/ui/server_check_dialog.h"

using namespace kelvaro;

using P = CPage3Dicom;

// The page's fields in the order of their exchange, each showing its setting as it is, but for
// "Print all in Grayscale": ticked while SupportsColorImage is off, it is the page's own
// (ExchangePrintAllInGrayscale, LoadFrom, StoreTo).
const std::vector<sKeyField<P>>& CPage3Dicom::Fields() {
  // Built on first use and shared by all instances of the page. It has to stay static, because the
  // arrow handlers set up in the constructor keep references to its elements. A misspelt key or a
  // member of the wrong type throws here, when the page is first constructed. The fourth value of
  // a row, given for Copies alone, is the up-down control that steps the field.
  static const std::vector<sKeyField<P>> fields = KeyFields<P>({
      {"PrinterName", IDC_DICOM_PRINTER_NAME, &P::m_PrinterName},
      {"BasicGrayscaleMetaSOPClass", IDC_DICOM_GRAYSCALE_CLASS, &P::m_BasicGrayscaleMetaSOPClass},
      {"BasicColorMetaSOPClass", IDC_DICOM_COLOR_CLASS, &P::m_BasicColorMetaSOPClass},
      {"Annotation", IDC_DICOM_ANNOTATION, &P::m_Annotation},
      {"PrintJob", IDC_DICOM_PRINT_JOB, &P::m_PrintJob},
      {"Copies", IDC_DICOM_COPIES, &P::m_Copies, IDC_DICOM_COPIES_ARROWS},
      {"Label", IDC_DICOM_LABEL, &P::m_Label},
      {"UseCMYK", IDC_DICOM_USE_CMYK, &P::m_UseCMYK},
      OwnStep(&P::ExchangePrintAllInGrayscale),
      {"LenientMode", IDC_DICOM_LENIENT_MODE, &P::m_LenientMode},
      {"IgnoreMagnificationType", IDC_DICOM_IGNORE_MAGNIFICATION, &P::m_IgnoreMagnificationType},
      {"IgnoreConfigurationInformation", IDC_DICOM_IGNORE_CONFIGURATION, &P::m_IgnoreConfigurationInformation},
      {"SkipImagePixel", IDC_DICOM_SKIP_IMAGE_PIXEL, &P::m_SkipImagePixel},
      {"Port", IDC_DICOM_PORT, &P::m_Port},
      {"MediumType", IDC_DICOM_MEDIUM, &P::m_MediumType},
      {"Destination", IDC_DICOM_DESTINATION, &P::m_Destination},
      {"Priority", IDC_DICOM_PRIORITY, &P::m_Priority},
      {"IgnoreAnnotationFormat", IDC_DICOM_IGNORE_ANNOTATION_FORMAT, &P::m_IgnoreAnnotationFormat},
      {"ServerAETitle", IDC_DICOM_SERVER_AE_TITLE, &P::m_ServerAETitle},
      {"CheckAETitles", IDC_DICOM_CHECK_AE_TITLES, &P::m_CheckAETitles},
  });
  return fields;
}

CPage3Dicom::CPage3Dicom() : CKelvaroPage(kelvaro::IDD_PAGE3_DICOM) {
  // Wires the arrows and the range warnings from the table; the handlers below cover what the
  // table does not describe.
  ConnectKeyFields(*this, Fields());
  OnClicked(IDC_DICOM_PRINT_ALL_GRAYSCALE, &CPage3Dicom::OnPrintAllInGrayscale);
  OnClicked(IDC_DICOM_TEST_SERVER, &CPage3Dicom::OnTestServer);
  WarnWhenLeft(*this, IDC_DICOM_SERVER_AE_TITLE, [this](const std::string& title) {
    std::string warning = AETitleWarning(title);
    CKelvaro* sheet = KelvaroSheet();
    // The clash check runs only when the title itself raised no warning, so the user sees one
    // message at a time. It compares with the sheet's configuration, which holds this page's
    // values as last stored, and is skipped while the page is on no sheet.
    if (warning.empty() && sheet) warning = AETitleClashWarning(title, sheet->Configuration, -1, false);
    return warning;
  });
}

// Serves both directions: UpdateData(false) shows the members and UpdateData(true) reads the
// controls into them. The table's order is the order of the checks, so the first field that fails
// decides which message appears.
void CPage3Dicom::DoDataExchange(uikit::DataExchange& dx) { ExchangeKeyFields(dx, *this, Fields()); }

void CPage3Dicom::ExchangePrintAllInGrayscale(uikit::DataExchange& dx) {
  // Moves only the tick. The inversion is left to LoadFrom and StoreTo, so the member means the
  // same as the box on screen.
  dx.Check(IDC_DICOM_PRINT_ALL_GRAYSCALE, m_PrintAllInGrayscale);
}

bool CPage3Dicom::OnInitDialog() {
  CKelvaroPage::OnInitDialog();
  // Where a field has a label, both get the same tooltip, so the help also appears over the label.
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
  LoadKeyFields(*this, Fields(), c);
  // Inverted: a configuration that supports colour images loads as 0, an unticked box, and one
  // that does not loads as 1. The table skips this member, so without this line the box would keep
  // its previous state.
  m_PrintAllInGrayscale = c.SupportsColorImage ? 0 : 1;
}

void CPage3Dicom::StoreTo(sConfiguration& c) const {
  StoreKeyFields(*this, Fields(), c);
  // The reverse of LoadFrom: 1 turns colour support off, and any other value leaves it on, so
  // loading and storing without a change gives back the same setting.
  c.SupportsColorImage = m_PrintAllInGrayscale != 1;
}

bool CPage3Dicom::OnSetActive() {
  // The base call comes first because it clears the sheet's CheckDone, which makes the next save
  // check the configuration again.
  CKelvaroPage::OnSetActive();
  // Loading must come before UpdateData(false), which copies the members into the controls.
  // Without a sheet the members are shown as they stand.
  if (CKelvaro* sheet = KelvaroSheet()) LoadFrom(sheet->Configuration);
  UpdateData(false);
  return true;
}

bool CPage3Dicom::OnKillActive() {
  // A field that fails its check has shown its message: the page stays, the model is unchanged.
  if (!UpdateData(true)) return false;
  // Reached only after every field has been read, so the model gets either all of the page's
  // values or none of them.
  if (CKelvaro* sheet = KelvaroSheet()) StoreTo(sheet->Configuration);
  return CKelvaroPage::OnKillActive();
}

void CPage3Dicom::OnTestServer() {
  CKelvaro* sheet = KelvaroSheet();
  // Reading the controls may fail a check; the field's message has then been shown and no test is
  // started.
  if (!sheet || !UpdateData(true)) return;
  // The page's values as they stand, whether or not the page has been left yet.
  sConfiguration configuration = sheet->Configuration;
  // Writes into the copy, so testing does not change the model. With port 104 in the model and
  // 11112 typed, the test uses 11112 while the model keeps 104 until the page is left.
  StoreTo(configuration);
  RunServerCheck(this, configuration, sheet->ServerCheckTimeoutMs);
}
