// The Additional Settings page: the STANDARD layout and the page label.
#pragma once

#include "kelvaro/ui/kelvaro_page.h"

class CPage4Extra : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage4Extra();
};
