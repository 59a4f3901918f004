#include "kelvaro/ui/page_dicom.h"

#include "kelvaro/res/resources.h"

CPage3Dicom::CPage3Dicom() : CKelvaroPage(kelvaro::IDD_PAGE3_DICOM) {}
