#include "kelvaro/ui/page_paper.h"

#include "kelvaro/res/resources.h"

CPage2PaperLayout::CPage2PaperLayout() : CKelvaroPage(kelvaro::IDD_PAGE2_PAPER) {}
