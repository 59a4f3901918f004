/*
 * Passes a page's apply, cancel and activation on to the sheet that owns it; apply stops at the
 * first step that returns false. Without a sheet, apply is refused but closing is allowed.
 */
#include "kelvaro/ui/kelvaro_page.h"

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"

CKelvaroPage::CKelvaroPage(int templateId) : PropertyPage(kelvaro::Template(templateId)) {}

CKelvaro* CKelvaroPage::KelvaroSheet() const { return qobject_cast<CKelvaro*>(Sheet()); }

bool CKelvaroPage::OnApply() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return false;
  if (!sheet->CheckConfiguration()) return false;
  if (!sheet->SaveConfiguration()) return false;
  return PropertyPage::OnApply();
}

bool CKelvaroPage::OnQueryCancel() {
  CKelvaro* sheet = KelvaroSheet();
  return sheet ? sheet->ConfirmClose() : true;
}

bool CKelvaroPage::OnSetActive() {
  if (CKelvaro* sheet = KelvaroSheet()) sheet->CheckDone = false;
  return PropertyPage::OnSetActive();
}

