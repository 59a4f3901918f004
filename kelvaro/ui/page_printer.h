// The Printer page: the printer entries and the three general switches.
#pragma once

#include <QPoint>

#include "kelvaro/ui/kelvaro_page.h"

class CPrinterDialog;
struct sConfiguration;
struct sPrinter;

class CPage1Printer : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage1Printer();

  // Check boxes 1012, 1013 and 1099.
  int m_SuppressPrinting = 0;
  int m_DeleteJobFile = 0;
  int m_Asynchronous = 0;

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  // Refills the list and loads the switches from the configuration.
  bool OnSetActive() override;
  // Stores the switches into the configuration.
  bool OnKillActive() override;

  // The list rebuilt from the configuration: row i is printer i.
  void Refill();

 private:
  sConfiguration* Model() const;
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnNetworkPing();
  void OnSendTestPage();
  void OnDicomTestPrint();
  // The DICOM test print of printer with the configuration as it stands on the sheet and this
  // page, the printer taking the place of entry index (-1: added at the end).
  void DicomTestPrint(QWidget* parent, const sPrinter& printer, int index);
  void OnListContextMenu(int controlId, const QPoint& globalPos);
  // Gives the dialog of entry index (-1: a new one) what its checks need: the configuration and
  // the folder of its file.
  void LetDialogCheck(CPrinterDialog& dialog, int index);
};
