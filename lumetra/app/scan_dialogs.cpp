/*
 * Turns a flatbed scan, a target layout and a tablet sheet into densities, with a look at the
 * result before it is accepted. CFromScanDlg collects the three paths, loads the files, runs
 * ReadScan and opens CScanViewDlg modally over its own local scan and reading. That view hands
 * both to CScanPicture, which draws a reduced copy with outlines, and fills a patch list, notes
 * and a summary. Only an OK from the view stores the measurements and closes the first dialog;
 * after a failure or a cancelled view the first dialog stays open with its paths.
 */
#include "lumetra/app/scan_dialogs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "lumetra/res/resources.h"
#include "lumetra/res/scan_resources.h"
#include "lumetra/scanio/scan_image_io.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using lumetra::PatchStatus;

namespace {

// Each filter is made of pairs of shown text and patterns, separated by a bar and ended by two
// bars; a semicolon separates patterns within a pair.
const char* const kScanFilter = "Scans (*.png *.tif *.tiff)|*.png;*.tif;*.tiff|All Files (*.*)|*.*||";
const char* const kLayoutFilter = "Target layout files (*.json)|*.json|All Files (*.*)|*.*||";
const char* const kTabletFilter = "Tablet sheets (*.txt)|*.txt|All Files (*.*)|*.*||";

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// ScanReading holds positions in pixels of the full scan. Dividing by the reduction factor brings
// them into the coordinates of the reduced picture, which the painter uses.
QPolygonF Polygon(const std::array<lumetra::ScanPoint, 4>& points, double reduced) {
  QPolygonF polygon;
  for (const lumetra::ScanPoint& p : points) polygon << QPointF(p.x / reduced, p.y / reduced);
  return polygon;
}

}  // namespace

CScanPicture::CScanPicture(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Scan"));
  setMinimumSize(120, 120);
}

// Keeps its own copy of the reading and a reduced copy of the image, so painting doesn't need the
// caller's scan any more. The factor follows the widget's size at the time of this call; a later
// resize only changes the scale used in paintEvent.
void CScanPicture::Show(const lumetra::GrayImage& scan, const lumetra::ScanReading& reading) {
  reading_ = reading;
  // Reduced by whole pixels (box means) to at most twice the widget's size, for any scale.
  const int target = 2 * std::max(width(), height()) + 64;
  // For a widget of 354 x 432 the target is 2 * 432 + 64 = 928, so a scan of 2784 x 3712 gets
  // factor 3712 / 928 = 4 and a picture of 696 x 928. The outer max keeps the factor at 1 for a
  // scan smaller than the target, where the division gives 0.
  const int factor = std::max(1, std::max(scan.width, scan.height) / std::max(64, target));
  reduced_ = factor;
  // Rounding down drops an incomplete box at the right or bottom edge, so the loops below stay
  // inside the scan.
  const int w = scan.width / factor, h = scan.height / factor;
  picture_ = QImage(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    uchar* line = picture_.scanLine(y);
    for (int x = 0; x < w; ++x) {
      unsigned long sum = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) sum += scan.At(x * factor + dx, y * factor + dy);
      // The box sum becomes a 16-bit mean first, then 257 maps 0..65535 onto 0..255 (65535 / 257 =
      // 255).
      line[x] = static_cast<uchar>(sum / (static_cast<unsigned long>(factor) * factor) / 257);
    }
  }
  int read = 0;
  for (const lumetra::PatchReading& p : reading.patches) read += p.status == PatchStatus::Read;
  setAccessibleDescription(QStringLiteral("The scan, %1 of %2 patches read").arg(read).arg(reading.patches.size()));
  update();
}

void CScanPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  // Before the first Show there is no picture, and the divisions below need a width and height
  // above zero.
  if (picture_.isNull()) return;
  // The smaller ratio fits the whole picture without distortion, and the space left over is split
  // evenly. A 696 x 928 picture in 354 x 432 gets s = 432 / 928, about 0.466, is drawn 324 wide
  // and starts at ox = 15, oy = 0.
  const double s = std::min(static_cast<double>(width()) / picture_.width(), static_cast<double>(height()) / picture_.height());
  const double ox = (width() - picture_.width() * s) / 2.0, oy = (height() - picture_.height() * s) / 2.0;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(ox, oy);
  painter.scale(s, s);
  painter.drawImage(QPointF(0, 0), picture_);
  // The painter is scaled by s, so widths are divided by s to come out at 1.5 widget pixels
  // whatever the zoom. The radius of the marks below is treated the same way.
  const double pen = 1.5 / s;
  for (const lumetra::TabletStepReading& step : reading_.steps) {
    painter.setPen(QPen(step.used ? QColor(0, 90, 255) : QColor(150, 150, 150), pen));
    painter.drawPolygon(Polygon(step.inner, reduced_));
  }
  for (const lumetra::PatchReading& p : reading_.patches) {
    const bool read = p.status == PatchStatus::Read;
    painter.setPen(QPen(read ? QColor(0, 170, 0) : QColor(255, 120, 0), pen));
    painter.drawPolygon(Polygon(p.inner, reduced_));
    if (!read) {
      // A flagged patch is crossed out.
      const QPolygonF q = Polygon(p.inner, reduced_);
      painter.drawLine(q[0], q[2]);
      painter.drawLine(q[1], q[3]);
    }
  }
  painter.setPen(QPen(QColor(220, 0, 160), pen));
  for (const lumetra::ScanPoint& m : reading_.marks) {
    const double r = 12.0 / s;
    painter.drawEllipse(QPointF(m.x / reduced_, m.y / reduced_), r, r);
  }
}

// Scan and reading are held by reference, not copied, so both must outlive the dialog.
// CFromScanDlg::OnOK meets this by running the view modally while its locals exist.
CScanViewDlg::CScanViewDlg(const lumetra::GrayImage& scan, const lumetra::ScanReading& reading, QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_SCAN_VIEW), parent), scan_(scan), reading_(reading) {}

QWidget* CScanViewDlg::CreateCustomControl(const uikit::ControlTemplate& c) {
  // Only the picture's placeholder gets a widget here. The dialog is its Qt parent and so owns it;
  // picture_ is just a pointer to it and stays null if the template has no such control, which
  // OnInitDialog checks.
  if (c.id != lumetra::IDC_SCAN_PICTURE) return nullptr;
  picture_ = new CScanPicture(this);
  return picture_;
}

bool CScanViewDlg::OnInitDialog() {
  uikit::Dialog::OnInitDialog();
  if (picture_) picture_->Show(scan_, reading_);
  if (uikit::ListView* list = List(lumetra::IDC_SCAN_PATCHES)) {
    list->InsertColumn(0, QStringLiteral("Level"), 40);
    list->InsertColumn(1, QStringLiteral("Density"), 52);
    list->InsertColumn(2, QStringLiteral("Spread"), 48);
    list->InsertColumn(3, QStringLiteral("Note"), 140);
    for (const lumetra::PatchReading& p : reading_.patches) {
      const int row = list->AppendItem(QString::number(p.p));
      // A patch that was not read shows dashes instead of its density and spread, so that no
      // number from it is mistaken for a measurement; the note then gives the reason.
      const bool read = p.status == PatchStatus::Read;
      list->SetItemText(row, 1, read ? Fixed(p.density, 3) : QStringLiteral("-"));
      list->SetItemText(row, 2, read ? Fixed(p.spread, 3) : QStringLiteral("-"));
      list->SetItemText(row, 3, read ? QString() : QString::fromUtf8(lumetra::PatchStatusText(p.status)));
    }
  }
  int read = 0, used = 0;
  for (const lumetra::PatchReading& p : reading_.patches) read += p.status == PatchStatus::Read;
  for (const lumetra::TabletStepReading& s : reading_.steps) used += s.used;
  QString notes;
  for (const std::string& w : reading_.warnings) {
    QString line = uikit::FromUtf8(w);
    // Indexing the first character needs a non-empty line.
    if (!line.isEmpty()) line[0] = line[0].toUpper();
    notes += line + QStringLiteral(".\n");
  }
  if (notes.isEmpty()) notes = QStringLiteral("No warnings: the scan is sharp, evenly lit and not clipped.");
  SetControlText(lumetra::IDC_SCAN_NOTES, notes.trimmed());
  // Each arg call with one value fills the lowest-numbered placeholder left, so the calls must
  // stay in this order; the last call fills %4 to %7 together. The text goes through fromUtf8
  // because the degree sign is written as two UTF-8 bytes.
  SetControlText(lumetra::IDC_SCAN_SUMMARY,
                 QString::fromUtf8("%1 of %2 patches read, through %3 tablet steps from density %4 to %5. "
                                   "Target turned %6\xC2\xB0, edges %7 mm wide.")
                     .arg(read)
                     .arg(reading_.patches.size())
                     .arg(used)
                     .arg(Fixed(reading_.tabletLow, 2), Fixed(reading_.tabletHigh, 2), Fixed(reading_.rotation, 1),
                          Fixed(reading_.edgeWidth, 2)));
  return true;
}

CFromScanDlg::CFromScanDlg(QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_FROM_SCAN), parent) {
  OnClicked(lumetra::IDC_SCAN_FILE_BROWSE, [this] { Browse(ScanFile, kScanFilter); });
  OnClicked(lumetra::IDC_SCAN_LAYOUT_BROWSE, [this] { Browse(LayoutFile, kLayoutFilter); });
  OnClicked(lumetra::IDC_SCAN_TABLET_BROWSE, [this] { Browse(TabletFile, kTabletFilter); });
}

bool CFromScanDlg::OnInitDialog() {
  uikit::Dialog::OnInitDialog();
  const std::pair<int, const char*> browse[] = {{lumetra::IDC_SCAN_FILE_BROWSE, "Choose the scan"},
                                                {lumetra::IDC_SCAN_LAYOUT_BROWSE, "Choose the layout file"},
                                                {lumetra::IDC_SCAN_TABLET_BROWSE, "Choose the tablet's sheet"}};
  for (const auto& [id, what] : browse) {
    if (QWidget* button = Control(id)) button->setAccessibleDescription(QString::fromUtf8(what));
  }
  return true;
}

void CFromScanDlg::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextUtf8(lumetra::IDC_SCAN_FILE, ScanFile);
  dx.TextUtf8(lumetra::IDC_SCAN_LAYOUT, LayoutFile);
  dx.TextUtf8(lumetra::IDC_SCAN_TABLET, TabletFile);
}

// path refers to one of the three public members. The fields are read first because the final
// UpdateData(false) writes all three back, and would otherwise undo what was typed in the others.
// Cancelling the file prompt leaves path as typed.
void CFromScanDlg::Browse(std::string& path, const char* filter) {
  UpdateData(true);
  uikit::FileRequest request;
  request.open = true;
  request.filter = filter;
  request.fileMustExist = true;
  std::string chosen;
  if (uikit::CurrentPrompts().ChooseFile(request, chosen)) path = chosen;
  UpdateData(false);
}

// Works in stages: paths present, files loaded, scan read, result accepted. A failed stage reports
// its reason, puts the focus on the field concerned and returns without closing the dialog, so the
// user can correct it and try again.
void CFromScanDlg::OnOK() {
  if (!UpdateData(true)) return;
  const struct {
    const std::string& path;
    int field;
    const char* what;
  } files[] = {{ScanFile, lumetra::IDC_SCAN_FILE, "the scan"},
               {LayoutFile, lumetra::IDC_SCAN_LAYOUT, "the target's layout file"},
               {TabletFile, lumetra::IDC_SCAN_TABLET, "the tablet's sheet"}};
  for (const auto& f : files) {
    // An empty path, or one of only spaces and tabs, counts as not chosen.
    if (f.path.find_first_not_of(" \t") == std::string::npos) {
      uikit::MessageBox(std::string("Please choose ") + f.what + ".", uikit::Icon::Exclamation);
      FocusControl(f.field);
      return;
    }
  }
  lumetra::TargetLayout layout;
  std::vector<double> tablet;
  lumetra::GrayImage scan;
  std::string error;
  // field moves along with the file being loaded, so after a failure it names the one that error
  // is about. The image comes last, so a bad layout or tablet sheet is reported before the image
  // is loaded.
  int field = lumetra::IDC_SCAN_LAYOUT;
  bool ok = lumetra::LoadLayoutFile(LayoutFile, layout, error);
  if (ok) {
    field = lumetra::IDC_SCAN_TABLET;
    ok = lumetra::LoadTabletFile(TabletFile, tablet, error);
  }
  if (ok) {
    field = lumetra::IDC_SCAN_FILE;
    uikit::WaitCursor wait;
    ok = lumetra::LoadScanImage(ScanFile, scan, error);
  }
  if (!ok) {
    uikit::MessageBox("The file could not be read:\n" + error, uikit::Icon::Exclamation);
    FocusControl(field);
    return;
  }
  lumetra::ScanReading reading;
  {
    // The inner block ends the wait cursor before a message box or the view opens.
    uikit::WaitCursor wait;
    reading = lumetra::ReadScan(scan, layout, tablet);
  }
  if (!reading.ok) {
    uikit::MessageBox("The scan cannot be read: " + reading.error + ".", uikit::Icon::Exclamation);
    FocusControl(lumetra::IDC_SCAN_FILE);
    return;
  }
  CScanViewDlg view(scan, reading, this);
  // Leaving the view without OK returns to this dialog, and measurements_ keeps its previous
  // content.
  if (view.DoModal() != uikit::kIdOk) return;
  measurements_ = lumetra::ScanMeasurements(reading, 0.0, 0.0);
  // Both values are cleared rather than left as numbers, so that a zero is not taken for a
  // measured illumination or ambient light.
  measurements_.illumination.reset();
  measurements_.ambient.reset();
  EndDialog(uikit::kIdOk);
}
