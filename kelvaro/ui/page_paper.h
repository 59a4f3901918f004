// The Paper page: paper sizes and header bitmaps.
#pragma once

#include "kelvaro/ui/kelvaro_page.h"

class CPage2PaperLayout : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage2PaperLayout();
};
