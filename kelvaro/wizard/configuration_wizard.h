// The configuration wizard: a sheet in wizard mode with five pages that collect the
// answers for a first configuration, and the question shown after Finish.
#pragma once

#include <string>

#include "kelvaro/wizard/wizard_answers.h"
#include "uikit/dialog.h"
#include "uikit/sheet.h"

class CConfigurationWizard;

// What the wizard pages share: the wizard they live on and the common button texts.
class CWizPage : public uikit::PropertyPage {
  Q_OBJECT
 public:
  explicit CWizPage(int templateId);

  CConfigurationWizard* Wizard() const;
  WizardAnswers& Answers() const;

  // Cancel, Esc and the close box: once answers were given (a page went on with Next, or a field
  // was changed), the question whether to throw them away, No the default.
  bool OnQueryCancel() override;

 protected:
  // Enables the buttons given and sets the texts "Next" (or "Finish"), "Back" and "Cancel".
  void SetButtons(unsigned flags);
  // A Next step's message (error icon, OK) with the field's name on a line of its own; the focus
  // goes to the field.
  void RefuseField(int id, const std::string& message);
};

// Page 1: the name of the configuration file.
class CWizPage1 : public CWizPage {
  Q_OBJECT
 public:
  CWizPage1();
  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

  std::string m_ConfigName = "config";  // UTF-8: a file name
};

// Page 2: the printer.
class CWizPage2 : public CWizPage {
  Q_OBJECT
 public:
  CWizPage2();
  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;

  void OnPing();
  // The printer kind rule: a network printer's queue is "queue" and cannot be edited; a local
  // printer's queue is emptied, can be edited and the note is shown.
  void ApplyPrinterKind();

  std::string m_Description;
  std::string m_PrinterAETitle;
  std::string m_PrinterAddress;
  std::string m_PrinterQueue;
  int m_PrintAllAsGrayscale = 0;
  int m_PrinterKind = 0;  // 0 network printer, 1 local printer
  // The wait of the ping (tests shorten it).
  int PingTimeoutMs = 5000;
};

// Page 3: the paper size and the STANDARD layout defaults.
class CWizPage3 : public CWizPage {
  Q_OBJECT
 public:
  CWizPage3();
  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  void OnDistanceArrows(int delta);

  std::string m_LayoutName;
  int m_PaperIndex = -1;
  int m_OrientationIndex = -1;
  std::string m_BorderDensity;
  std::string m_EmptyImageDensity;
  double m_ImageDistance = 14.17;
  int m_Trim = 0;
};

// Page 4: the DICOM server's name, port and print classes.
class CWizPage4 : public CWizPage {
  Q_OBJECT
 public:
  CWizPage4();
  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  void OnPortArrows(int delta);

  std::string m_PrinterName;
  int m_Port = 104;
  int m_BasicGrayscaleMetaSOPClass = 1;
  int m_BasicColorMetaSOPClass = 1;
};

// Page 5: the summary for the print clients.
class CWizPage5 : public CWizPage {
  Q_OBJECT
 public:
  CWizPage5();
  bool OnInitDialog() override;
  bool OnSetActive() override;
};

// The wizard sheet ("Configuration Wizard"): pages 1 to 5 and the answers. DoModal gives
// uikit::kIdFinish when it ended with Finish (the answers are then complete), else kIdCancel.
class CConfigurationWizard : public uikit::PropertySheet {
  Q_OBJECT
 public:
  explicit CConfigurationWizard(QWidget* parent = nullptr);
  ~CConfigurationWizard() override;

  CWizPage1 m_Page1;
  CWizPage2 m_Page2;
  CWizPage3 m_Page3;
  CWizPage4 m_Page4;
  CWizPage5 m_Page5;
  WizardAnswers Answers;
  bool Answered = false;  // a page's Next has stored answers
};

// The question after Finish (template 150, caption "Kelvaro"): "Save and Exit" ends it with
// OK (1); "Proceed", Esc and the close box end it with Cancel (2).
class CWizardFinishDlg : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CWizardFinishDlg(QWidget* parent = nullptr);
  void DoDataExchange(uikit::DataExchange& dx) override;

  std::string m_Question;  // text 1092 (UTF-8)
};

// The question CWizardFinishDlg asks after the wizard.
extern const char* const kWizardFinishQuestion;
// The question before a wizard with answers is cancelled.
extern const char* const kWizardCancelQuestion;

namespace kelvaro {
// Gallery factories for the wizard pages and the question after Finish.
void RegisterWizardGalleryFactories();
}  // namespace kelvaro
