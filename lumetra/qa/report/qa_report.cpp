// The PDF report, drawn with QPdfWriter.
#include "lumetra/qa/report/qa_report.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "lumetra/qa/qa_database.h"

namespace lumetra::qa {

namespace {

// Lays out a printer's test history as an A4 PDF in memory: a summary, three plots with tolerance
// bands and a table that can run over several pages. MakeReportPdf makes sure a Qt application
// exists, then has ReportPainter draw through a QPdfWriter into a buffer and copies out the bytes.
// The painter works downwards with a shared cursor, y_, in device pixels; header, plots and table
// start at y_ and move it on, so their order is the order on the page. The series from
// TrackedSeries is computed once, before drawing, and feeds both plots and table.
const QColor kPassColor(40, 130, 60);
const QColor kFailColor(200, 40, 40);
const QColor kBandColor(220, 238, 220);
const QColor kLineColor(70, 110, 180);
const QColor kGridColor(215, 215, 215);
const QColor kRuleColor(120, 120, 120);

// A Qt application for the fonts and the painter, made once when the program has none; on the
// offscreen platform unless the environment names one, so that no display is needed.
// Qt's own notices (an offscreen platform without a runtime folder, ...) are not the user's
// business; its warnings and errors are shown as the program's.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || message.contains(QStringLiteral("XDG_RUNTIME_DIR"))) return;
  std::fprintf(stderr, "lumetra-qa: %s\n", message.toLocal8Bit().constData());
}

void EnsureApplication() {
  // A program that already has a Qt application keeps its own message handler and platform.
  // Otherwise both are set before the constructor below, which picks the platform and may already
  // emit messages.
  if (QCoreApplication::instance()) return;
  qInstallMessageHandler(QtMessage);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does; hence
  // the statics. The application itself is not deleted.
  static int argc = 1;
  static char name[] = "lumetra-qa";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// With sign, zero and positive values get a plus, so 0.0123 with three digits becomes "+0.012".
QString Num(double v, int digits, bool sign = false) {
  QString s = QString::number(v, 'f', digits);
  if (sign && v >= 0) s.prepend('+');
  return s;
}

// A time that UtcSeconds cannot read becomes 0, the start of 1970 on the time axis.
double Seconds(const std::string& utc) {
  std::time_t when = 0;
  return UtcSeconds(utc, when) ? static_cast<double>(when) : 0.0;
}

QString Date(const std::string& utc) { return Q(LocalTime(utc)).left(10); }

// Draws the report onto the writer's pages.
class ReportPainter {
 public:
  // Painting on the writer begins in the initializer list, so its resolution and page layout must
  // be set before. At 300 dpi mm_ is about 11.8 pixels, and the 180 mm between the side margins
  // make width_ about 2126. Writer and input are held by reference and must outlive the painter.
  ReportPainter(QPdfWriter& writer, const ReportInput& in) : writer_(writer), in_(in), p_(&writer) {
    mm_ = writer.resolution() / 25.4;
    width_ = writer.width();
    height_ = writer.height();
    body_ = QFont(QStringLiteral("Liberation Sans"), 9);
    small_ = QFont(QStringLiteral("Liberation Sans"), 7);
    bold_ = body_;
    bold_.setBold(true);
    title_ = QFont(QStringLiteral("Liberation Sans"), 15, QFont::Bold);
    heading_ = QFont(QStringLiteral("Liberation Sans"), 11, QFont::Bold);
  }

  bool Draw() {
    // The painter is inactive when it could not begin on the writer. end() then reports whether
    // finishing the document worked.
    if (!p_.isActive()) return false;
    series_ = TrackedSeries(in_.records, in_.tolerances);
    Header();
    Plots();
    Table();
    Footer();
    return p_.end();
  }

 private:
  // Measuring against the writer gives heights at its resolution; metrics for a screen would not
  // match the page.
  double Line(const QFont& f) const { return QFontMetricsF(f, &writer_).height(); }

  void Text(const QFont& f, const QString& text, const QColor& color = Qt::black) {
    p_.setFont(f);
    p_.setPen(color);
    const QRectF r(0, y_, width_, height_ - y_);
    // The wrapped height is measured first, so y_ moves by what the text really takes up. No new
    // page is started here; Table checks the room before it calls this for its heading.
    const QRectF used = p_.boundingRect(r, Qt::TextWordWrap, text);
    p_.drawText(r, Qt::TextWordWrap, text);
    y_ += used.height();
  }

  void Header() {
    Text(title_, QStringLiteral("Printer quality record: ") + Q(in_.printer));
    y_ += 1.5 * mm_;
    int acceptance = 0, constancy = 0, failed = 0;
    for (const Record& r : in_.records) {
      (r.kind == eKind::Acceptance ? acceptance : constancy) += 1;
      if (!r.passed) ++failed;
    }
    const Tolerances& t = in_.tolerances;
    // Both texts go into one arg call, so a percent sign with a digit in the database path is not
    // taken for a placeholder.
    Text(body_, QStringLiteral("Database: %1    Generated: %2").arg(Q(in_.database), Q(LocalTime(in_.generatedAt))));
    // front() and back() need at least one record, which MakeReportPdf guarantees, and give the
    // period because records come oldest first.
    Text(body_, QStringLiteral("%1 from %2 to %3: %4 acceptance, %5 constancy; %6 failed.")
                    .arg(in_.records.size() == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(in_.records.size()))
                    .arg(Date(in_.records.front().measuredAt), Date(in_.records.back().measuredAt))
                    .arg(acceptance)
                    .arg(constancy)
                    .arg(failed));
    Text(body_, QStringLiteral("Tolerances of the constancy tests against the baseline: lightest step \u00B1%1, "
                               "mid-density step \u00B1%2, density difference \u00B1%3; conformance to the grayscale "
                               "standard: every interval within \u00B1%4 % of the mean JNDs per P-value step.")
                    .arg(t.light)
                    .arg(t.mid)
                    .arg(t.difference)
                    .arg(t.conformance * 100.0));
    // The last acceptance test that passed is described here, while the plots compare a record
    // with the baseline that applied to it.
    const Record* baseline = nullptr;
    for (const Record& r : in_.records)
      if (r.kind == eKind::Acceptance && r.passed) baseline = &r;
    if (baseline) {
      TrackedSteps steps;
      std::string ignored;
      QString which;
      // If the steps cannot be chosen, which stays empty and the baseline is still named without
      // them.
      if (ChooseTrackedSteps(baseline->steps, t, steps, ignored)) {
        which = QStringLiteral(" Tracked steps: lightest P-value %1, mid-density %2, density difference %3 \u2212 %4.")
                    .arg(steps.light)
                    .arg(steps.mid)
                    .arg(steps.high)
                    .arg(steps.low);
      }
      Text(body_, QStringLiteral("Baseline: record %1, the acceptance test of %2.%3")
                      .arg(baseline->id)
                      .arg(Q(LocalTime(baseline->measuredAt)), which));
    } else {
      Text(body_, QStringLiteral("Baseline: none (no acceptance test passed)."), kFailColor);
    }
    y_ += 3 * mm_;
  }

  // Three panels, one per tracked quantity: each record's value (failed records in red) over
  // the tolerance band around its baseline.
  void Plots() {
    Text(heading_, QStringLiteral("Tracked densities over time"));
    y_ += 1 * mm_;
    double first = HUGE_VAL, last = -HUGE_VAL;
    for (const Record& r : in_.records) {
      first = std::min(first, Seconds(r.measuredAt));
      last = std::max(last, Seconds(r.measuredAt));
    }
    // A single record, or several with the same time, would give a span of zero and a division by
    // zero in xOf. Twelve hours on either side make it one day.
    if (!(last > first)) {
      first -= 43200;
      last += 43200;
    }
    // The pad is computed before either end moves, so both sides get the same 4 %; for a span of
    // one day that is 3456 seconds.
    const double pad = (last - first) * 0.04;
    first -= pad;
    last += pad;
    // A pointer to member tells Panel which quantity to draw, so one function serves the three
    // panels.
    const struct {
      const char* title;
      TrackedValue TrackedPoint::*value;
    } panels[] = {{"Lightest step (density)", &TrackedPoint::light},
                  {"Mid-density step (density)", &TrackedPoint::mid},
                  {"Density difference", &TrackedPoint::difference}};
    const double panelH = 38 * mm_;
    const double labelW = 14 * mm_;
    for (const auto& panel : panels) {
      // The title, then room for half a value label above the panel's frame.
      p_.setFont(bold_);
      p_.setPen(Qt::black);
      p_.drawText(QPointF(0, y_ + QFontMetricsF(bold_, &writer_).ascent()), QString::fromUtf8(panel.title));
      const double top = y_ + Line(bold_) + Line(small_) / 2 + 0.5 * mm_;
      Panel(panel.value, QRectF(labelW, top, width_ - labelW - 2 * mm_, panelH), first, last);
      y_ = top + panelH + Line(small_) * 1.5 + 3 * mm_;
    }
  }

  void Panel(TrackedValue TrackedPoint::*member, const QRectF& area, double first, double last) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const TrackedPoint& t : series_) {
      const TrackedValue& v = t.*member;
      if (!v.known) continue;
      // The range takes in the tolerance band as well as the value, so the band fits in the frame
      // even when the values lie close together.
      lo = std::min({lo, v.value, v.baseline - v.tolerance});
      hi = std::max({hi, v.value, v.baseline + v.tolerance});
    }
    p_.setPen(kRuleColor);
    p_.drawRect(area);
    // Without a known value lo and hi keep their infinite starting values, and the comparison
    // fails.
    if (!(hi >= lo)) {
      p_.setFont(small_);
      p_.drawText(area, Qt::AlignCenter, QStringLiteral("no baseline to judge against"));
      return;
    }
    // A baseline of 0.20 with tolerance 0.05 and a value of 0.22 gives 0.15 to 0.25, widened by
    // 0.01 to 0.14 to 0.26. The minimum margin also keeps hi - lo above zero for yOf.
    const double margin = std::max((hi - lo) * 0.1, 0.01);
    lo -= margin;
    hi += margin;
    auto xOf = [&](double seconds) { return area.left() + area.width() * (seconds - first) / (last - first); };
    // Device y grows downwards, so higher densities are measured up from the bottom edge.
    auto yOf = [&](double v) { return area.bottom() - area.height() * (v - lo) / (hi - lo); };

    // Bands: one per stretch of records judged against the same baseline.
    for (size_t i = 0; i < series_.size(); ++i) {
      const TrackedValue& v = series_[i].*member;
      if (!v.known) continue;
      // A record's slice runs from halfway to its predecessor to halfway to its successor: with
      // records on days 0, 10 and 20 the middle one covers days 5 to 15. Slices with the same
      // baseline and tolerance join into one band, and a record without a baseline leaves a gap.
      const double x0 = i == 0 ? area.left() : (xOf(Seconds(series_[i - 1].record->measuredAt)) +
                                                xOf(Seconds(series_[i].record->measuredAt))) / 2;
      const double x1 = i + 1 == series_.size() ? area.right()
                                                 : (xOf(Seconds(series_[i].record->measuredAt)) +
                                                    xOf(Seconds(series_[i + 1].record->measuredAt))) / 2;
      p_.fillRect(QRectF(QPointF(x0, yOf(v.baseline + v.tolerance)), QPointF(x1, yOf(v.baseline - v.tolerance))),
                  kBandColor);
      p_.setPen(QPen(kPassColor, 0.25 * mm_, Qt::DashLine));
      p_.drawLine(QPointF(x0, yOf(v.baseline)), QPointF(x1, yOf(v.baseline)));
    }
    // Value labels on the left, dates below.
    p_.setFont(small_);
    const double lineH = Line(small_);
    // Drawn after the bands, which would otherwise cover the grid. For a range of 0.14 to 0.26 the
    // labels are 0.14, 0.17, 0.20, 0.23 and 0.26.
    for (int k = 0; k <= 4; ++k) {
      const double v = lo + (hi - lo) * k / 4;
      p_.setPen(kGridColor);
      p_.drawLine(QPointF(area.left(), yOf(v)), QPointF(area.right(), yOf(v)));
      p_.setPen(Qt::black);
      p_.drawText(QRectF(0, yOf(v) - lineH / 2, area.left() - mm_, lineH), Qt::AlignRight | Qt::AlignVCenter,
                  Num(v, 2));
    }
    const int ticks = 5;
    for (int k = 0; k <= ticks; ++k) {
      const double s = first + (last - first) * k / ticks;
      char buffer[32];
      const std::time_t when = static_cast<std::time_t>(s);
      std::tm tm{};
      localtime_r(&when, &tm);
      std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
      const QString t = QString::fromLatin1(buffer);
      const double w = QFontMetricsF(small_, &writer_).horizontalAdvance(t);
      // Centred under its tick, the first or last date would stick out of the frame, so it is
      // pushed back inside.
      const double x = std::clamp(xOf(s) - w / 2, area.left(), area.right() - w);
      p_.drawText(QPointF(x, area.bottom() + lineH), t);
    }
    // The values, joined, and each record's mark.
    QPainterPath path;
    bool started = false;
    for (const TrackedPoint& t : series_) {
      const TrackedValue& v = t.*member;
      // A record without a known value is skipped, and the line joins its neighbours directly.
      if (!v.known) continue;
      const QPointF at(xOf(Seconds(t.record->measuredAt)), yOf(v.value));
      if (!started) {
        path.moveTo(at);
        started = true;
      } else {
        path.lineTo(at);
      }
    }
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(QPen(kLineColor, 0.3 * mm_));
    p_.drawPath(path);
    for (const TrackedPoint& t : series_) {
      const TrackedValue& v = t.*member;
      if (!v.known) continue;
      // The colour depends on this quantity alone, with the same slack as in Judge. A record that
      // failed for its conformance or another quantity keeps the normal colour in this panel.
      const bool within = std::fabs(v.value - v.baseline) <= v.tolerance + 1e-12;
      const QPointF at(xOf(Seconds(t.record->measuredAt)), yOf(v.value));
      p_.setPen(Qt::NoPen);
      p_.setBrush(within ? kLineColor : kFailColor);
      // Acceptance tests are squares with sides of 2.2 mm, constancy tests circles 1.6 mm across.
      // They are drawn after the path so that they lie on top of it.
      const double r = (t.record->kind == eKind::Acceptance ? 1.1 : 0.8) * mm_;
      if (t.record->kind == eKind::Acceptance) {
        p_.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
      } else {
        p_.drawEllipse(at, r, r);
      }
    }
    // Without this reset the next panel's drawRect would fill its frame with the last mark's
    // colour.
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, false);
  }

  // The table of records, continued on further pages.
  void Table() {
    y_ += 2 * mm_;
    const double row = Line(small_) * 1.35;
    // The columns start at 0, 9, 36, 56, 69, 86, 103 and 120 mm. The last width is 0 because that
    // column takes what is left of the page, about 60 mm.
    const struct {
      const char* title;
      double width;  // mm
    } columns[] = {{"ID", 9}, {"Measured", 27}, {"Kind", 20}, {"Result", 13}, {"Light \u0394", 17},
                   {"Mid \u0394", 17}, {"Diff. \u0394", 17}, {"Conformance (worst interval)", 0}};
    std::vector<double> x;
    double at = 0;
    for (const auto& c : columns) {
      x.push_back(at);
      at += c.width * mm_;
    }
    auto header = [&] {
      Text(heading_, QStringLiteral("Records"));
      p_.setFont(bold_);
      p_.setPen(Qt::black);
      for (size_t i = 0; i < std::size(columns); ++i) p_.drawText(QPointF(x[i], y_ + Line(bold_) * 0.8), QString::fromUtf8(columns[i].title));
      y_ += Line(bold_) * 1.1;
      p_.setPen(kRuleColor);
      p_.drawLine(QPointF(0, y_), QPointF(width_, y_));
      y_ += 0.5 * mm_;
    };
    // Room for three rows is wanted before the table starts, so that its heading is less likely to
    // stand alone at the foot of a page. The 8 mm are kept free for the footer.
    if (y_ + 3 * row > height_ - 8 * mm_) NewPage();
    header();
    for (const TrackedPoint& t : series_) {
      const Record& r = *t.record;
      // A note takes a second line, and both are counted together so that a page break cannot part
      // a note from its record.
      const int lines = r.note.empty() ? 1 : 2;
      if (y_ + lines * row > height_ - 8 * mm_) {
        NewPage();
        header();
      }
      // Set again for each row, as header() leaves the bold font behind.
      p_.setFont(small_);
      const double base = y_ + Line(small_) * 0.9;
      auto cell = [&](size_t c, const QString& text, const QColor& color = Qt::black) {
        p_.setPen(color);
        p_.drawText(QPointF(x[c], base), text);
      };
      cell(0, QString::number(r.id));
      cell(1, Q(LocalTime(r.measuredAt)));
      cell(2, QString::fromLatin1(KindName(r.kind)));
      cell(3, r.passed ? QStringLiteral("pass") : QStringLiteral("FAIL"), r.passed ? kPassColor : kFailColor);
      const TrackedValue* values[] = {&t.light, &t.mid, &t.difference};
      for (size_t i = 0; i < 3; ++i) {
        const TrackedValue& v = *values[i];
        if (!v.known) {
          cell(4 + i, QStringLiteral("\u2013"));
          continue;
        }
        const bool within = std::fabs(v.value - v.baseline) <= v.tolerance + 1e-12;
        cell(4 + i, Num(v.value - v.baseline, 3, true), within ? Qt::black : kFailColor);
      }
      QString conformance;
      if (!r.verdicts) {
        conformance = QStringLiteral("not kept (older record)");
      } else if (!r.verdicts->conformance.judged) {
        conformance = QStringLiteral("not judged: ") + Q(r.verdicts->conformance.error);
      } else {
        const ConformanceSummary& s = r.verdicts->conformance;
        conformance = QStringLiteral("%1 (%2\u2013%3: %4 %)")
                          .arg(s.conforms ? QStringLiteral("conforms") : QStringLiteral("does not conform"))
                          .arg(s.worstFrom)
                          .arg(s.worstTo)
                          .arg(Num(s.worstRelative * 100.0, 1, true));
      }
      // Red covers more than a failed conformance: a result that was not judged or not kept is red
      // too, even if the record passed.
      const bool conforms = r.verdicts && r.verdicts->conformance.judged && r.verdicts->conformance.conforms;
      const QFontMetricsF fm(small_, &writer_);
      // Cells are drawn on one line without wrapping, so long text, such as the reason for not
      // judging, is cut with an ellipsis at the page edge.
      cell(7, fm.elidedText(conformance, Qt::ElideRight, width_ - x[7]), conforms ? Qt::black : kFailColor);
      y_ += row;
      if (!r.note.empty()) {
        QString note = Q(r.note);
        // A line break in the note would upset the single line reserved for it.
        note.replace('\n', ' ');
        p_.setPen(kRuleColor);
        p_.drawText(QPointF(x[1], y_ + Line(small_) * 0.9),
                    fm.elidedText(QStringLiteral("Note: ") + note, Qt::ElideRight, width_ - x[1]));
        y_ += row;
      }
    }
  }

  void NewPage() {
    // The footer must come before newPage(), since the painter cannot go back to a finished page,
    // and before page_ is raised, so that it shows the right number.
    Footer();
    writer_.newPage();
    ++page_;
    y_ = 0;
  }

  void Footer() {
    p_.setFont(small_);
    p_.setPen(kRuleColor);
    // Placed from the bottom edge without using or moving y_. NewPage calls this for pages that
    // are full, Draw for the last one.
    p_.drawText(QRectF(0, height_ - Line(small_), width_, Line(small_)), Qt::AlignRight,
                QStringLiteral("%1 \u2013 page %2").arg(Q(in_.printer)).arg(page_));
  }

  QPdfWriter& writer_;
  const ReportInput& in_;
  QPainter p_;
  std::vector<TrackedPoint> series_;
  double mm_ = 1;
  double width_ = 0;
  double height_ = 0;
  double y_ = 0;
  int page_ = 1;
  QFont body_, small_, bold_, title_, heading_;
};

}  // namespace

bool MakeReportPdf(const ReportInput& input, std::string& pdf, std::string& error) {
  if (input.records.empty()) {
    error = "there is no record to report";
    return false;
  }
  EnsureApplication();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the painter and then the writer before the buffer is read, so the
    // PDF is complete by then.
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Printer quality record: ") + Q(input.printer));
    writer.setCreator(QStringLiteral("lumetra-qa"));
    ReportPainter painter(writer, input);
    if (!painter.Draw()) {
      error = "the report cannot be drawn";
      return false;
    }
  }
  // The length is passed because a PDF can contain zero bytes, at which a plain C string would
  // end.
  pdf.assign(buffer.data().constData(), static_cast<size_t>(buffer.data().size()));
  return true;
}

}  // namespace lumetra::qa
