// The DICOM test print as the windows offer it: its settings for this print (medium,
// magnification, calling AE title, picture), a progress window while the print session runs
// (modal, with Cancel), then the result with the answer to every step.
#pragma once

#include <memory>
#include <string>

#include "kelvaro/config/configuration.h"
#include "kelvaro/dicomprint/test_print.h"
#include "uikit/dialog.h"

class CKelvaro;

// "DICOM Test Print" (template 182): what this print sends beside the configuration's session
// and layout. Print ends it with OK once the request can make a print (otherwise it says why and
// stays open), Cancel, Esc and the close box with Cancel.
class CTestPrintSettingsDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CTestPrintSettingsDialog(QWidget* parent = nullptr);

  // The request the settings start from and go into.
  kelvaro::dicomprint::sTestPrintRequest m_Request;

  int m_Medium = 0;          // drop-down 1251: the index in kMediumTerms
  int m_Magnification = 0;   // drop-down 1252: 0 none sent, otherwise kMagnificationTerms[index - 1]
  std::string m_CallingAETitle;  // edit 1253 (Windows-1252)
  std::string m_PicturePath;     // edit 1254 (native, UTF-8); "" for the built-in picture
  std::shared_ptr<const kelvaro::dicomprint::sGrayPicture> m_Picture;  // read when it was chosen

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  void OnOK() override;
  void OnChoosePicture();
  void OnBuiltInPicture();

  // m_Request with the settings.
  kelvaro::dicomprint::sTestPrintRequest Request() const;

 private:
  void ShowPicture();
};

// "DICOM Test Print" (template 180): shown while RunDicomTestPrint waits for the server.
class CTestPrintDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CTestPrintDialog(QWidget* parent = nullptr);

  std::string m_Text;  // text 1240 (UTF-8)
  bool m_Cancelled = false;

  bool OnInitDialog() override;
  void OnCancel() override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;
  // "Step 3 of 8: N-CREATE Basic Film Session" (numbered in the request's plan) and the bar.
  void ShowStep(const kelvaro::dicomprint::sTestPrintRequest& request, kelvaro::dicomprint::eTestPrintStep step);
};

// "DICOM Test Print Result" (template 181).
class CTestPrintResultDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CTestPrintResultDialog(QWidget* parent = nullptr);

  std::string m_Summary;  // text 1245 (UTF-8)
  std::string m_Steps;    // edit 1246: one line a step (UTF-8)
  std::string m_Note;     // text 1247 (UTF-8), empty when the server runs with what is shown

  bool OnInitDialog() override;
};

// The file the server runs with: the loaded or saved file when it is named config.cfg, otherwise
// config.cfg in the current directory (where the start script starts the server). A full path.
std::string ServerConfigPath(const CKelvaro& sheet);

// Whether the server runs with the configuration shown: empty when the file at path holds it,
// otherwise a note that says so (UTF-8).
std::string SavedFileNote(const sConfiguration& shown, const std::string& path);

// Prints the test print for printer through the server on this machine with the settings of
// configuration (the configuration shown, which is also compared with the file at serverConfig)
// and those chosen in the settings window, waiting up to answerTimeoutMs for each answer, while
// the progress window is shown; then shows the result. Returns the result (Cancelled without
// steps when the settings window was cancelled).
kelvaro::dicomprint::sTestPrintResult RunDicomTestPrint(QWidget* parent, const sConfiguration& configuration,
                                                        const sPrinter& printer, const std::string& serverConfig,
                                                        int answerTimeoutMs);
