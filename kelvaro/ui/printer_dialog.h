// "Add/Edit Printer" (template 135): one printer entry with its graduation files.
#pragma once

#include <functional>
#include <iterator>
#include <string>

#include "kelvaro/config/configuration.h"
#include "uikit/dialog.h"

class CPrinterDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CPrinterDialog(QWidget* parent = nullptr);

  // Texts and paths are Windows-1252, as the configuration holds them.
  std::string m_Description;  // 1007
  std::string m_AETitle;      // 1008
  std::string m_Address;      // 1009
  std::string m_Queue;        // 1010
  int m_Gray = 0;             // check boxes 1018 to 1022
  int m_Color = 0;
  int m_Red = 0;
  int m_Green = 0;
  int m_Blue = 0;
  std::string m_GrayFile;     // edits 1011 to 1015
  std::string m_ColorFile;
  std::string m_RedFile;
  std::string m_GreenFile;
  std::string m_BlueFile;

  // Copies an entry into the members, and the members into an entry (a check state
  // counts as set when it is 1).
  void SetFrom(const sPrinter& printer);
  void CopyTo(sPrinter& printer) const;

  // "DICOM Print" (1030) hands the entry as it stands to this; without it the button is disabled.
  std::function<void(const sPrinter& printer)> m_DicomTestPrint;

  // The configuration the entry belongs to (not owned; nullptr: none) and the entry's index in
  // its printers (-1 for a new one): Save refuses an AE title another entry has, and leaving the
  // fields warns of what the server cannot use. Relative graduation files are looked for in
  // m_ConfigFolder (native; empty: the current folder).
  const sConfiguration* m_Configuration = nullptr;
  int m_Index = -1;
  std::string m_ConfigFolder;

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The graduation files' members, in the order of kGraduationFiles.
  struct Graduations {
    int* Uses[std::size(kGraduationFiles)];
    std::string* Files[std::size(kGraduationFiles)];
  };
  Graduations Members() const;
  void ApplyEnableRules();
  void OnPing();
  // "Test Page" (1031): the test page to the address and queue as they stand.
  void OnTestPage();
  void OnDicomPrint();
  void ChooseFile(std::string& path);
  // True when an entry of m_Configuration other than m_Index has exactly this AE title.
  bool TitleTaken(const std::string& aeTitle) const;
};
