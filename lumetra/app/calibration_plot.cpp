/*
 * Draws measured densities with the response and target curves in an upper pane, and the
 * deviations before and after calibration as bars in a lower one. ShowResult and ShowMeasured copy
 * what they are given and ask for a repaint; paintEvent then works from these copies alone. It
 * settles the value ranges first, derives the layout from them and the font, and sets up the
 * functions that map values to pixels, which grids, labels and data all share. BeginPlot and the
 * two grid colours are also open to other plots.
 */
#include "lumetra/app/calibration_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The legend and the data take their colours from here, so the two cannot drift apart. The
// measured dots and the response line share one colour.
const QColor kMeasuredColor(0, 90, 200);
const QColor kTargetColor(225, 115, 0);
const QColor kBeforeColor(150, 150, 150);
const QColor kAfterColor(40, 160, 60);

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least v.
double NiceCeiling(double v) {
  // For 30 the step goes from 1 to 10, where 20 is too small and 50 is enough, so 50 is returned.
  // Anything up to 1 gives 1.
  double step = 1.0;
  while (step < v) {
    if (step * 2 >= v) return step * 2;
    if (step * 5 >= v) return step * 5;
    step *= 10;
  }
  return step;
}

// The density of a luminance under the viewing conditions: L = La + L0 * 10^-D.
double DensityOf(double luminance, double illumination, double ambient) {
  // Solves the formula for D: with L0 2000, La 10 and a luminance of 30, 20 / 2000 = 0.01 gives a
  // density of 2. A luminance not above the ambient light has no finite density and gives 0; the
  // negated comparisons catch NaN as well.
  const double reflected = luminance - ambient;
  if (!(reflected > 0.0) || !(illumination > 0.0)) return 0.0;
  return -std::log10(reflected / illumination);
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be visible in this source alone.
const QColor kPlotGridColor(228, 228, 228);
const QColor kPlotAxisColor(120, 120, 120);

void BeginPlot(QPainter& p, const QWidget& plot) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(plot.rect(), Qt::white);
  p.setPen(kPlotAxisColor);
  // Moved in by half a pixel so that the one-pixel line falls on whole pixels and is not blurred
  // by antialiasing.
  p.drawRect(QRectF(plot.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

CCalibrationPlot::CCalibrationPlot(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
  // widget, which the white fill in BeginPlot does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Calibration plot"));
  setAccessibleDescription(QStringLiteral(
      "Optical density by printed level: measured densities, printer response and target; "
      "deviation from the standard in JND per measured level, before and after calibration"));
}

// illumination and ambient must be those the result was computed with, or the target curve will
// not match the densities. They are used up in the conversion here and not stored.
void CCalibrationPlot::ShowResult(const lumetra::CalibrationResult& result,
                                  const std::vector<lumetra::MeasuredStep>& measured, double illumination,
                                  double ambient) {
  if (!result.ok) {
    ShowMeasured(measured);
    return;
  }
  hasCalibration_ = true;
  measured_ = measured;
  responseDensity_ = result.responseDensity;
  for (int i = 0; i < kCurveTableSize; ++i)
    targetDensity_[i] = DensityOf(result.targetLuminance[i], illumination, ambient);
  bars_.clear();
  for (const lumetra::StepDeviation& s : result.steps) bars_.push_back(Bar{s.level, s.before, s.after});
  update();
}

void CCalibrationPlot::ShowMeasured(const std::vector<lumetra::MeasuredStep>& measured) {
  hasCalibration_ = false;
  measured_ = measured;
  // Cleared so that TargetDensity() does not return the curve of an earlier calibration.
  responseDensity_.fill(0.0);
  targetDensity_.fill(0.0);
  bars_.clear();
  update();
}

void CCalibrationPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BeginPlot(p, *this);

  const QFontMetrics fm = fontMetrics();
  const int lineH = fm.height();

  // Ranges: densities from 0 to the next half above the largest shown, deviations symmetric.
  double dMax = 0.0;
  for (const lumetra::MeasuredStep& s : measured_)
    if (std::isfinite(s.density)) dMax = std::max(dMax, s.density);
  if (hasCalibration_) {
    for (int i = 0; i < kCurveTableSize; ++i) dMax = std::max({dMax, responseDensity_[i], targetDensity_[i]});
  }
  // A largest density of 3.05 gives 6.1 halves, rounded up to 7, so the axis ends at 3.5. The
  // small subtraction keeps a value a hair above 3.0 from adding another half, and the minimum of
  // 0.5 keeps yDensity from dividing by zero when there is nothing to show.
  const double dTop = std::max(0.5, std::ceil(dMax / 0.5 - 1e-9) * 0.5);
  const double dStep = dTop > 4.0 ? 1.0 : 0.5;
  double devMax = 0.0;
  for (const Bar& b : bars_) devMax = std::max({devMax, std::fabs(b.before), std::fabs(b.after)});
  // At least 1, so yDev can divide by it even without bars. A largest deviation of 7.3 gives an
  // axis from -10 to 10.
  const double devTop = NiceCeiling(std::max(devMax, 1.0));

  auto devLabel = [](double v) {
    if (v == 0.0) return QStringLiteral("0");
    return (v > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(std::fabs(v));
  };
  // The widest axis label sets the left margin, so the panes move right with a larger font or
  // longer numbers.
  const int labelW = std::max({fm.horizontalAdvance(QString::number(dTop, 'f', 1)),
                               fm.horizontalAdvance(devLabel(-devTop)), fm.horizontalAdvance(devLabel(devTop))});

  const int left = 6 + labelW + 4;
  const int right = width() - 10;
  const int top = 4;
  const int bottom = height() - 4;
  const int caption1 = top;                       // caption row of the density pane
  const int upperTop = caption1 + lineH + 4;
  const int xLabelsTop = bottom - lineH;          // the level labels under the lower pane
  // The height left for both panes after captions, level labels and gaps, split 55 to 45. With a
  // height of 260 and a line height of 15 it is 193: the upper pane gets 106, from 23 to 129, and
  // the lower one 87, from 152 to 239. A change to a gap must be made here too.
  const int panesH = xLabelsTop - 2 - upperTop - (lineH + 8);
  const int upperBottom = upperTop + panesH * 55 / 100;
  const int caption2 = upperBottom + 4;           // caption row of the deviation pane
  const int lowerTop = caption2 + lineH + 4;
  const int lowerBottom = xLabelsTop - 2;

  const double pad = 5;  // keeps the marks at levels 0 and 255 inside the frame
  auto xOf = [&](double level) { return left + pad + (right - left - 2 * pad) * level / 255.0; };
  // Pixel rows count downwards, so density 0 lies on the pane's lower edge and dTop on its upper
  // one.
  auto yDensity = [&](double d) { return upperBottom - (upperBottom - upperTop) * d / dTop; };
  const double lowerMid = (lowerTop + lowerBottom) / 2.0;
  // Square-root scale, so that the small deviations after calibration stay visible beside the
  // large ones before it.
  auto yDev = [&](double v) {
    // The root is taken of the size and the sign put back afterwards. With devTop 100 a deviation
    // of 1 reaches a tenth of the half pane instead of a hundredth. The min keeps larger values at
    // the edge.
    const double s = std::sqrt(std::min(std::fabs(v), devTop) / devTop);
    return lowerMid - (lowerBottom - lowerTop) / 2.0 * (v < 0 ? -s : s);
  };

  // Grids, axes and their labels.
  p.setFont(font());
  const int levelTicks[] = {0, 64, 128, 192, 255};
  p.setPen(QPen(kPlotGridColor, 1));
  for (int level : levelTicks) {
    p.drawLine(QPointF(xOf(level), upperTop), QPointF(xOf(level), upperBottom));
    p.drawLine(QPointF(xOf(level), lowerTop), QPointF(xOf(level), lowerBottom));
  }
  for (double d = dStep; d < dTop + 1e-9; d += dStep) p.drawLine(QPointF(left, yDensity(d)), QPointF(right, yDensity(d)));
  // The ends and zero come first because labels are handed out in this order and later ones give
  // way. For devTop 50 the loop adds 5 and -5 and stops, as 0.5 is below 1.
  std::vector<double> devTicks = {devTop, 0.0, -devTop};
  for (double v = devTop / 10; v >= 1.0 - 1e-9; v /= 10) {
    devTicks.push_back(v);
    devTicks.push_back(-v);
  }
  for (double v : devTicks) p.drawLine(QPointF(left, yDev(v)), QPointF(right, yDev(v)));

  p.setPen(QPen(kPlotAxisColor, 1));
  p.drawRect(QRectF(left, upperTop, right - left, upperBottom - upperTop));
  p.drawRect(QRectF(left, lowerTop, right - left, lowerBottom - lowerTop));
  p.drawLine(QPointF(left, lowerMid), QPointF(right, lowerMid));

  p.setPen(Qt::black);
  for (double d = 0.0; d < dTop + 1e-9; d += dStep) {
    const QRectF r(0, yDensity(d) - lineH / 2.0, left - 4, lineH);
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(d, 'f', 1));
  }
  std::vector<double> labelled;  // labels that would touch one already drawn are left out
  for (double v : devTicks) {
    const double y = yDev(v);
    // Only the label is dropped when it would come too close to another; the grid line of that
    // tick has already been drawn.
    if (std::any_of(labelled.begin(), labelled.end(), [&](double other) { return std::fabs(other - y) < lineH - 0.5; }))
      continue;
    labelled.push_back(y);
    const QRectF r(0, y - lineH / 2.0, left - 4, lineH);
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, devLabel(v));
  }
  for (int level : levelTicks) {
    const QString text = QString::number(level);
    const int w = fm.horizontalAdvance(text);
    double x = xOf(level) - w / 2.0;
    // Keeps the outer labels in place: the one for level 0 starts no further left than just before
    // the pane, and the one for 255 ends 3 pixels before the widget's edge.
    x = std::min<double>(std::max<double>(x, left - 2), width() - 3 - w);
    p.drawText(QPointF(x, xLabelsTop + fm.ascent()), text);
  }

  // Caption rows: each pane's title with its legend.
  auto caption = [&](int y, const QString& title) {
    p.setPen(Qt::black);
    p.drawText(QPointF(left, y + fm.ascent()), title);
    // Returns where the legend may begin. legendText likewise returns the place after its own
    // text, so the entries follow one another at any font size.
    return left + fm.horizontalAdvance(title) + fm.horizontalAdvance(QStringLiteral("  "));
  };
  auto legendText = [&](double x, int y, const QString& text) {
    p.setPen(Qt::black);
    p.drawText(QPointF(x, y + fm.ascent()), text);
    return x + fm.horizontalAdvance(text) + fm.horizontalAdvance(QStringLiteral("    "));
  };
  const double sample = 16;
  {
    double x = caption(caption1, QStringLiteral("Density by printed level:"));
    const double cy = caption1 + lineH / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kMeasuredColor);
    p.drawEllipse(QPointF(x + 4, cy), 3, 3);
    x = legendText(x + 11, caption1, QStringLiteral("measured"));
    p.setPen(QPen(kMeasuredColor, 1.5));
    p.drawLine(QPointF(x, cy), QPointF(x + sample, cy));
    x = legendText(x + sample + 4, caption1, QStringLiteral("printer response"));
    p.setPen(QPen(kTargetColor, 2, Qt::DashLine));
    p.drawLine(QPointF(x, cy), QPointF(x + sample, cy));
    legendText(x + sample + 4, caption1, QStringLiteral("target"));
  }
  {
    double x = caption(caption2, QStringLiteral("Deviation in JND (square-root scale):"));
    const double boxY = caption2 + (lineH - 8) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kBeforeColor);
    p.drawRect(QRectF(x, boxY, 8, 8));
    x = legendText(x + 12, caption2, QStringLiteral("before calibration"));
    // legendText has left a black pen, which would put an outline around this box.
    p.setPen(Qt::NoPen);
    p.setBrush(kAfterColor);
    p.drawRect(QRectF(x, boxY, 8, 8));
    legendText(x + 12, caption2, QStringLiteral("after (predicted)"));
  }

  // The data, clipped to each pane.
  p.save();
  p.setClipRect(QRectF(left, upperTop, right - left, upperBottom - upperTop));
  if (hasCalibration_) {
    // Each curve is one path, so the target's dashes run on along it; separate lines would start
    // the dash pattern anew at every level.
    QPainterPath target;
    QPainterPath response;
    for (int i = 0; i < kCurveTableSize; ++i) {
      const QPointF t(xOf(i), yDensity(targetDensity_[i]));
      const QPointF r(xOf(i), yDensity(responseDensity_[i]));
      if (i == 0) {
        target.moveTo(t);
        response.moveTo(r);
      } else {
        target.lineTo(t);
        response.lineTo(r);
      }
    }
    // The legend has left a brush set, and drawPath would fill the area under the open curves with
    // it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTargetColor, 2, Qt::DashLine));
    p.drawPath(target);
    p.setPen(QPen(kMeasuredColor, 1.5));
    p.drawPath(response);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kMeasuredColor);
  // Drawn last, so the dots lie on top of both curves. Steps off the axis or without a finite
  // density are skipped here but stay in Measured().
  for (const lumetra::MeasuredStep& s : measured_) {
    if (s.level < 0 || s.level > 255 || !std::isfinite(s.density)) continue;
    p.drawEllipse(QPointF(xOf(s.level), yDensity(s.density)), 3, 3);
  }
  p.restore();

  p.save();
  p.setClipRect(QRectF(left, lowerTop, right - left, lowerBottom - lowerTop));
  p.setPen(Qt::NoPen);
  // Without antialiasing the narrow bars keep sharp edges.
  p.setRenderHint(QPainter::Antialiasing, false);
  const double barW = 3;
  for (const Bar& b : bars_) {
    // The two bars stand side by side, before to the left of the level and after to its right,
    // both reaching from the zero line to the deviation. A negative deviation lies below that line
    // and gives a rectangle of negative height, which normalized() turns the right way round.
    const double x = xOf(b.level);
    p.setBrush(kBeforeColor);
    p.drawRect(QRectF(QPointF(x - barW, yDev(b.before)), QPointF(x, lowerMid)).normalized());
    p.setBrush(kAfterColor);
    p.drawRect(QRectF(QPointF(x, yDev(b.after)), QPointF(x + barW, lowerMid)).normalized());
  }
  p.restore();
}
