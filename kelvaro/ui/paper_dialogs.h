// The Paper page's dialogs: "Add/Edit Paper Size" (template 140), "Standard Paper Size"
// (141) and "Add/Edit page header bitmap" (160).
#pragma once

#include <string>

#include "kelvaro/config/configuration.h"
#include "uikit/dialog.h"

// One paper size. Texts are Windows-1252, as the configuration holds them.
class CPaperSizeDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CPaperSizeDialog(QWidget* parent = nullptr);

  std::string m_Title;        // 1014
  std::string m_Description;  // 1013
  int m_Width = 0;            // 1007 to 1012
  int m_Height = 0;
  int m_SkipX = 0;
  int m_SkipY = 0;
  int m_OffsetX = 0;
  int m_OffsetY = 0;
  std::string m_PaperLabel;   // 1015
  std::string m_HeaderName;   // chosen in drop-down 1029
  // The header bitmaps the drop-down offers; none (or an empty list): it is disabled.
  const CHeaderList* m_Headers = nullptr;
  // The paper sizes a new one joins (not owned; nullptr when editing, where titles may repeat):
  // Save refuses a title one of them has exactly, and the dialog stays open with what was typed.
  const CPaperList* m_PaperSizes = nullptr;

  void SetFrom(const sPaper& paper);
  void CopyTo(sPaper& paper) const;

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnGetStandardValues();
};

// Chooses one of the standard paper sizes and shows its width, height and label.
class CStandardPaperSizeDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CStandardPaperSizeDialog(QWidget* parent = nullptr);

  int m_Width = 0;            // 1007
  int m_Height = 0;           // 1008
  std::string m_PaperLabel;   // 1009

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnSizeChosen();
};

// One header bitmap: its name and bitmap file (Windows-1252).
class CHeaderDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CHeaderDialog(QWidget* parent = nullptr);

  std::string m_Name;  // 1007
  std::string m_File;  // 1008
  // Where a relative bitmap file is looked for when its field is left (native; empty: the current
  // folder): the configuration file's folder.
  std::string m_ConfigFolder;
  // The header bitmaps a new one joins (not owned; nullptr when editing, where names may repeat):
  // OK refuses a name whose upper case one of them has exactly, and the dialog stays open with
  // what was typed.
  const CHeaderList* m_Headers = nullptr;

  void DoDataExchange(uikit::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnBrowse();
};

// Upper case of a Windows-1252 text: every letter that has a capital in Windows-1252
// becomes it (a-z, the accented letters, š, œ, ž, ÿ); ß, µ and the rest stay.
std::string UpperCaseCp1252(std::string text);
