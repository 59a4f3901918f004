#include "kelvaro/ui/page_printer.h"

#include "kelvaro/res/resources.h"

CPage1Printer::CPage1Printer() : CKelvaroPage(kelvaro::IDD_PAGE1_PRINTER) {}
