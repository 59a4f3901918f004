// The DICOM page: the server's DICOM settings outside the printer, paper and layout lists.
#pragma once

#include <string>

#include "kelvaro/ui/kelvaro_page.h"

struct sConfiguration;

class CPage3Dicom : public CKelvaroPage {
  Q_OBJECT
 public:
  // Control ids of template 131.
  enum : int {
    IDC_PRINTER_NAME = 1007,
    IDC_COPIES = 1009,
    IDC_GRAYSCALE_CLASS = 1012,
    IDC_COLOR_CLASS = 1013,
    IDC_LABEL = 1014,
    IDC_PORT = 1017,
    IDC_PRINT_ALL_GRAYSCALE = 1018,
    IDC_USE_CMYK = 1019,
    IDC_ANNOTATION = 1022,
    IDC_PRINT_JOB = 1023,
    IDC_LENIENT_MODE = 1024,
    IDC_IGNORE_MAGNIFICATION = 1025,
    IDC_IGNORE_CONFIGURATION = 1026,
    IDC_SKIP_IMAGE_PIXEL = 1027,
    IDC_IGNORE_ANNOTATION_FORMAT = 1028,
    IDC_PRIORITY = 1029,
    IDC_COPIES_ARROWS = 1031,
    IDC_MEDIUM = 1042,
    IDC_DESTINATION = 1045,
    IDC_PRINTER_NAME_LABEL = 1059,
    IDC_COPIES_LABEL = 1061,
    IDC_PRIORITY_LABEL = 1062,
    IDC_MEDIUM_LABEL = 1063,
    IDC_DESTINATION_LABEL = 1064,
    IDC_LABEL_LABEL = 1065,
    IDC_PORT_LABEL = 1067,
    IDC_TEST_SERVER = 1300,
    IDC_SERVER_AE_TITLE_LABEL = 1301,
    IDC_SERVER_AE_TITLE = 1302,
    IDC_CHECK_AE_TITLES = 1303,
  };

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
  void LoadFrom(const sConfiguration& c);
  void StoreTo(sConfiguration& c) const;
  void OnCopiesArrows(int delta);
  void OnPrintAllInGrayscale() {}  // the box only toggles
  // "Test server": does the print server answer a verification request at the port shown?
  void OnTestServer();
};
