#include "kelvaro/ui/page_extra.h"

#include "kelvaro/res/resources.h"

CPage4Extra::CPage4Extra() : CKelvaroPage(kelvaro::IDD_PAGE4_EXTRA) {}
