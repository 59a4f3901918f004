/*
 * Shows how evenly measured densities follow the grayscale standard, as a bar plot, a verdict, a
 * summary and two lists. The dialog keeps its input unchanged and judges a copy of it, first on
 * opening and then whenever the tolerance is edited. That one result feeds the verdict, the
 * summary, the plot and the lists, so they agree with each other. An unreadable tolerance takes
 * the same path with a failed result, which empties the lists and puts a message in the plot.
 */
#include "lumetra/app/conformance_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "lumetra/app/calibration_plot.h"
#include "lumetra/res/conformance_resources.h"
#include "lumetra/res/resources.h"
#include "uikit/controls.h"
#include "uikit/text.h"

using lumetra::ConformanceInput;
using lumetra::ConformanceInterval;
using lumetra::ConformanceLevel;
using lumetra::ConformanceResult;

namespace {

const QColor kWithinColor(70, 120, 190);
const QColor kOutsideColor(205, 45, 45);
const QColor kBandColor(215, 240, 215);

QString Fixed(double value, int digits) { return QString::number(value, 'f', digits); }

QString Signed(double value, int digits) {
  if (value == 0.0 || std::fabs(value) < 0.5 * std::pow(10.0, -digits)) return Fixed(0.0, digits);
  return (value > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + Fixed(std::fabs(value), digits);
}

// The smallest of 10, 20, 50, 100, 200, ... that is at least v.
double NiceCeiling(double v) {
  double step = 10.0;
  // Each pass covers one decade. For 130, step 10 offers 20 and 50, both too small, and step 100
  // then returns 200.
  while (step < v) {
    if (step * 2 >= v) return step * 2;
    if (step * 5 >= v) return step * 5;
    step *= 10;
  }
  return step;
}

}  // namespace

ConformanceInput ConformanceOfMeasurements(const std::vector<lumetra::MeasuredStep>& steps, double illumination,
                                           double ambient) {
  ConformanceInput input;
  input.steps = steps;
  input.illumination = illumination;
  input.ambient = ambient;
  // The tolerance is not set here, so it keeps the value a new ConformanceInput starts with.
  input.levels = lumetra::DefaultConformanceLevels(steps);
  return input;
}

CConformancePlot::CConformancePlot(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the widget before a paint, so paintEvent has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Conformance plot"));
}

void CConformancePlot::Show(const ConformanceResult& result) {
  result_ = result;
  // The bars say nothing to a screen reader, so the verdict is put into words and renewed with
  // each result.
  setAccessibleDescription(
      uikit::FromUtf8("Deviation of each interval's JNDs per P-value step from their mean, in percent, against "
                      "the tolerance. " +
                      lumetra::ConformanceVerdict(result)));
  update();
}

void CConformancePlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BeginPlot(p, *this);

  const QFontMetrics fm = fontMetrics();
  const int lineH = fm.height();
  const ConformanceResult& r = result_;
  const double tolerance = r.tolerance * 100.0;

  // The axis reaches at least 1.5 times the tolerance, so the band never fills the plot, and grows
  // with the largest deviation. A tolerance of 20 % and a largest deviation of 34 % give 30, then
  // 34, rounded up to an axis of 50 either way.
  double top = std::max(tolerance * 1.5, 10.0);
  for (const ConformanceInterval& i : r.intervals) top = std::max(top, std::fabs(i.relative) * 100.0);
  top = NiceCeiling(top);
  auto label = [](double v) { return v == 0.0 ? QStringLiteral("0") : Signed(v, 0) + QStringLiteral(" %"); };
  // Plus and minus may differ in width, so both end labels are measured.
  const int labelW = std::max(fm.horizontalAdvance(label(top)), fm.horizontalAdvance(label(-top)));

  const int left = 6 + labelW + 4;
  const int right = width() - 10;
  const int captionY = 4;
  const int plotTop = captionY + lineH + lineH / 2 + 4;  // room for the top label under the caption
  const int plotBottom = height() - 4 - lineH - 2;
  const double pad = 4;
  // Levels 0 and 255 land 4 pixels inside the left and right edges.
  auto xOf = [&](double level) { return left + pad + (right - left - 2 * pad) * level / 255.0; };
  // Zero lies halfway down; +top maps to plotTop and -top to plotBottom, since y grows downwards.
  auto yOf = [&](double percent) { return (plotTop + plotBottom) / 2.0 - (plotBottom - plotTop) / 2.0 * percent / top; };

  // Caption with the legend.
  int x = 6;
  p.setPen(Qt::black);
  const QString caption = QStringLiteral("Deviation from the mean JNDs per P-value step:");
  p.drawText(QPoint(x, captionY + fm.ascent()), caption);
  x += fm.horizontalAdvance(caption) + 10;
  const int box = fm.ascent() - 2;
  // Captures x by reference and moves it on, so successive calls place their entries side by side.
  auto legend = [&](const QColor& fill, const QColor& frame, const QString& text) {
    p.fillRect(QRect(x, captionY + 2, box, box), fill);
    p.setPen(frame);
    p.drawRect(QRect(x, captionY + 2, box, box));
    p.setPen(Qt::black);
    x += box + 4;
    p.drawText(QPoint(x, captionY + fm.ascent()), text);
    x += fm.horizontalAdvance(text) + 10;
  };
  legend(kWithinColor, kWithinColor, QStringLiteral("within"));
  legend(kOutsideColor, kOutsideColor, QStringLiteral("outside"));
  legend(kBandColor, kPlotAxisColor, QStringLiteral("tolerance \u00B1") + QString::number(tolerance) + QStringLiteral(" %"));

  // A failed result has nothing to plot, so its verdict takes the place of band, grid and bars.
  // The caption and legend are already drawn and stay.
  if (!r.ok) {
    p.setPen(Qt::black);
    p.drawText(QRect(left, plotTop, right - left, plotBottom - plotTop), Qt::AlignCenter | Qt::TextWordWrap,
               uikit::FromUtf8(lumetra::ConformanceVerdict(r)));
    return;
  }

  // The band, the grid, the axis labels.
  p.fillRect(QRectF(QPointF(left, yOf(tolerance)), QPointF(right, yOf(-tolerance))), kBandColor);
  // Drawn after the band so that the lines stay visible across it. An axis of 50 gets lines at
  // -50, -25, 0, 25 and 50.
  for (double v : {-top, -top / 2, 0.0, top / 2, top}) {
    p.setPen(v == 0.0 ? kPlotAxisColor : kPlotGridColor);
    p.drawLine(QPointF(left, yOf(v)), QPointF(right, yOf(v)));
    p.setPen(Qt::black);
    p.drawText(QRectF(2, yOf(v) - lineH / 2.0, labelW + 4, lineH), Qt::AlignRight | Qt::AlignVCenter, label(v));
  }
  for (int level : {0, 64, 128, 192, 255}) {
    const QString t = QString::number(level);
    const double w = fm.horizontalAdvance(t);
    // Centred under its level, but pushed inwards at the ends: half of "255" would otherwise pass
    // the right edge.
    const double cx = std::clamp(xOf(level) - w / 2, static_cast<double>(left), right - w);
    p.drawText(QPointF(cx, plotBottom + 2 + fm.ascent()), t);
  }

  // One bar per interval, from its first level to its last, with a small gap between bars.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const ConformanceInterval& i : r.intervals) {
    const double x0 = xOf(i.from) + 1;
    // Taking a pixel off both ends leaves two between neighbouring bars. The max keeps a bar at
    // least one pixel wide when its levels lie close together.
    const double x1 = std::max(x0 + 1, xOf(i.to) - 1);
    const double v = std::clamp(i.relative * 100.0, -top, top);
    // A positive deviation ends above the zero line, which gives the rectangle a negative height;
    // normalized() turns it the right way up.
    p.fillRect(QRectF(QPointF(x0, yOf(0)), QPointF(x1, yOf(v))).normalized(), i.within ? kWithinColor : kOutsideColor);
  }
  // The bars start on the zero line and paint over it, so it is drawn again on top.
  p.setPen(kPlotAxisColor);
  p.drawLine(QPointF(left, yOf(0)), QPointF(right, yOf(0)));
}

CConformanceDlg::CConformanceDlg(const ConformanceInput& input, QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_CONFORMANCE), parent), input_(input) {
  // The input holds a fraction and the field shows percent: 0.2 becomes 20. Recompute divides by
  // 100 again.
  Tolerance = uikit::ToUtf8(uikit::FormatReal(input.tolerance * 100.0));
  OnEditChanged(lumetra::IDC_CONF_TOLERANCE, &CConformanceDlg::Recompute);
}

QWidget* CConformanceDlg::CreateCustomControl(const uikit::ControlTemplate& c) {
  if (c.id != lumetra::IDC_CONF_PLOT) return nullptr;
  // The dialog is the plot's Qt parent and deletes it; plot_ only points to it.
  plot_ = new CConformancePlot(this);
  return plot_;
}

bool CConformanceDlg::OnInitDialog() {
  uikit::Dialog::OnInitDialog();
  uikit::ListView* intervals = List(lumetra::IDC_CONF_INTERVALS);
  intervals->InsertColumn(0, QStringLiteral("P-values"), 72);
  intervals->InsertColumn(1, QStringLiteral("JND/step"), 66, Qt::AlignRight);
  intervals->InsertColumn(2, QStringLiteral("From mean"), 76, Qt::AlignRight);
  intervals->InsertColumn(3, QStringLiteral("Verdict"), 70);
  uikit::ListView* levels = List(lumetra::IDC_CONF_LEVELS);
  levels->InsertColumn(0, QStringLiteral("P-value"), 52, Qt::AlignRight);
  levels->InsertColumn(1, QStringLiteral("Density"), 56, Qt::AlignRight);
  levels->InsertColumn(2, QStringLiteral("JND index"), 62, Qt::AlignRight);
  levels->InsertColumn(3, QStringLiteral("From line"), 62, Qt::AlignRight);
  // Comes after the columns are in place, because it fills both lists.
  Recompute();
  return true;
}

void CConformanceDlg::DoDataExchange(uikit::DataExchange& dx) { dx.TextUtf8(lumetra::IDC_CONF_TOLERANCE, Tolerance); }

void CConformanceDlg::Recompute() {
  // An edit notice may arrive before the dialog is created, when there are no fields to read;
  // OnInitDialog makes the first full call.
  if (!IsCreated()) return;
  UpdateData(true);
  double percent = 0.0;
  // Zero, negative and non-finite numbers count as unreadable too, so only a usable tolerance
  // reaches JudgeConformance.
  const bool readable = uikit::ParseReal(uikit::FromUtf8(Tolerance), percent) && std::isfinite(percent) && percent > 0.0;
  MarkField(lumetra::IDC_CONF_TOLERANCE,
            readable ? std::string() : "Please enter the tolerance as a number of percent above 0.");
  // Only this copy gets the typed tolerance; input_ keeps the original one for the failed case
  // below.
  ConformanceInput input = input_;
  if (readable) {
    input.tolerance = percent / 100.0;
    result_ = lumetra::JudgeConformance(input);
  } else {
    result_ = ConformanceResult();
    // The plot's legend prints the tolerance even for a failed result, so it is given the one the
    // dialog was opened with.
    result_.tolerance = input_.tolerance;
    result_.error = "please enter the tolerance as a number of percent above 0, for example 20";
  }
  SetControlText(lumetra::IDC_CONF_VERDICT, uikit::FromUtf8(lumetra::ConformanceVerdict(result_)));
  if (result_.ok) {
    const bool standard = input.levels.size() == lumetra::kConformanceLevels.size();
    QString summary = standard ? QStringLiteral("The standard's 32 P-values") : QStringLiteral("Every measured level (%1)").arg(result_.levels.size());
    // The arg calls bind to this literal alone, and the count in the first part is filled in
    // before the two are joined, so both can start at %1.
    summary += QStringLiteral(", %1 intervals, under L0 %2 cd/m\u00B2 and La %3 cd/m\u00B2. Mean: %4 JND per P-value step; "
                              "largest deviation from the line between the ends: %5 JND at P-value %6.")
                   .arg(result_.intervals.size())
                   .arg(uikit::FormatReal(input.illumination), uikit::FormatReal(input.ambient))
                   .arg(Fixed(result_.meanJndPerStep, 3), Signed(result_.maxLineDeviation, 2))
                   .arg(result_.maxLineDeviationLevel);
    SetControlText(lumetra::IDC_CONF_SUMMARY, summary);
  } else {
    SetControlText(lumetra::IDC_CONF_SUMMARY, QString());
  }
  if (plot_) plot_->Show(result_);
  FillLists();
}

void CConformanceDlg::FillLists() {
  uikit::ListView* intervals = List(lumetra::IDC_CONF_INTERVALS);
  uikit::ListView* levels = List(lumetra::IDC_CONF_LEVELS);
  if (!intervals || !levels) return;
  // The rows are rebuilt from scratch each time; a failed result leaves the list empty.
  intervals->DeleteAllItems();
  for (const ConformanceInterval& i : result_.intervals) {
    const int row = intervals->AppendItem(QStringLiteral("%1 \u2013 %2").arg(i.from).arg(i.to));
    intervals->SetItemText(row, 1, Fixed(i.jndPerStep, 3));
    intervals->SetItemText(row, 2, Signed(i.relative * 100.0, 1) + QStringLiteral(" %"));
    intervals->SetItemText(row, 3, i.within ? QStringLiteral("within") : QStringLiteral("outside"));
  }
  levels->DeleteAllItems();
  for (const ConformanceLevel& l : result_.levels) {
    const int row = levels->AppendItem(QString::number(l.level));
    levels->SetItemText(row, 1, Fixed(l.density, 3));
    levels->SetItemText(row, 2, Fixed(l.jnd, 2));
    levels->SetItemText(row, 3, Signed(l.deviation, 2));
  }
}

namespace lumetra {

// For the gallery: a film printer measured at the standard's 32 P-values, a little too flat in
// the dark, so that some intervals lie outside the tolerance.
void RegisterConformanceGalleryFactories() {
  Resources().AddFactory(IDD_CONFORMANCE, [] {
    std::vector<MeasuredStep> steps;
    for (int level : kConformanceLevels) {
      // Runs from 240 at level 0 to 850 at level 255. The exponent above 1 makes it rise slowly at
      // first: level 128 gives about 522, where a straight line would give 546.
      const double j = 240.0 + 610.0 * std::pow(level / 255.0, 1.12);
      // Rounds the density to three decimals.
      steps.push_back(MeasuredStep{level, std::round(HardcopyDensity(GsdfLuminance(j), 2000, 10) * 1000) / 1000});
    }
    // The viewing conditions must be the same 2000 and 10 used for the densities above, or the
    // judged curve would no longer be the one computed.
    return std::unique_ptr<QWidget>(std::make_unique<CConformanceDlg>(ConformanceOfMeasurements(steps, 2000, 10)));
  });
}

}  // namespace lumetra
