// The DICOM page: the server's DICOM settings.
#pragma once

#include "kelvaro/ui/kelvaro_page.h"

class CPage3Dicom : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage3Dicom();
};
