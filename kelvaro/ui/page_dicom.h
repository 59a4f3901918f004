// The DICOM page: the server's DICOM settings outside the printer, paper and layout lists.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/ui/kelvaro_page.h"

struct sConfiguration;
namespace kelvaro {
template <class Page>
struct sKeyField;
}

class CPage3Dicom : public CKelvaroPage {
  Q_OBJECT
 public:

  CPage3Dicom();

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  // Loads the members from the model and shows them.
  bool OnSetActive() override;
  // Reads the controls with their checks and stores the members into the model; a field that
  // fails its check keeps the page.
  bool OnKillActive() override;

  // The value members, one per control (check boxes: 1 ticked).
  std::string m_PrinterName;
  int m_BasicGrayscaleMetaSOPClass = 0;
  int m_BasicColorMetaSOPClass = 0;
  int m_Annotation = 0;
  int m_PrintJob = 0;
  int m_Copies = 0;
  int m_Priority = 0;
  int m_MediumType = 0;
  int m_Destination = 0;
  std::string m_Label;
  int m_UseCMYK = 0;
  int m_PrintAllInGrayscale = 0;  // ticked when SupportsColorImage is off
  int m_LenientMode = 0;
  int m_IgnoreMagnificationType = 0;
  int m_IgnoreConfigurationInformation = 0;
  int m_IgnoreAnnotationFormat = 0;
  int m_SkipImagePixel = 0;
  int m_Port = 0;
  std::string m_ServerAETitle;
  int m_CheckAETitles = 0;

 private:
  // The fields in the order of their exchange, bound to their settings.
  static const std::vector<kelvaro::sKeyField<CPage3Dicom>>& Fields();
  // The exchange of "Print all in Grayscale", in its place among the fields.
  void ExchangePrintAllInGrayscale(uikit::DataExchange& dx);
  void LoadFrom(const sConfiguration& c);
  void StoreTo(sConfiguration& c) const;
  void OnPrintAllInGrayscale() {}  // the box only toggles
  // "Test server": does the print server answer a verification request at the port shown?
  void OnTestServer();
};
