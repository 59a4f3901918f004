// The Paper page: paper sizes and header bitmaps. Its commands change the
// configuration directly; it holds no values of its own.
#pragma once

#include <QPoint>

#include "kelvaro/ui/kelvaro_page.h"

struct sConfiguration;

class CPage2PaperLayout : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage2PaperLayout();

  bool OnInitDialog() override;
  // Both lists refilled: the configuration may have been replaced (New, another Load).
  bool OnSetActive() override;

  // Both lists rebuilt from the configuration: row i is entry i. Selections are lost.
  void Refill();

 private:
  sConfiguration* Model() const;
  void OnAddPaper();
  void OnEditPaper();
  void OnDeletePapers();
  void OnAddHeader();
  void OnEditHeader();
  void OnDeleteHeaders();
  void OnListContextMenu(int controlId, const QPoint& globalPos);
};
