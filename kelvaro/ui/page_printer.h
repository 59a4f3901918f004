// The Printer page: the printer entries and the three general switches.
#pragma once

#include "kelvaro/ui/kelvaro_page.h"

class CPage1Printer : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage1Printer();
};
