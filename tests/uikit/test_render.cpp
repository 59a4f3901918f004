// Renders the test templates to PNG files (look at them) and checks that every text fits.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>

#include "test_app.h"
#include "test_templates.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/sheet.h"
#include "uikit/textfit.h"
#include "uikit/units.h"

namespace {

// The folder is created on each call, because saving a pixmap does not create missing folders. The
// macro must expand to a string literal, since it is joined to "/" by literal concatenation.
QString ShotPath(const QString& name) {
  QDir().mkpath(QStringLiteral(KV_UIKIT_SHOTS_DIR));
  return QStringLiteral(KV_UIKIT_SHOTS_DIR "/") + name + QStringLiteral(".png");
}

class RenderTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    uikit_test::App();
    // The templates must be registered before the test body looks one up by its id.
    uikit_test::TestModule();
  }
};

TEST_P(RenderTest, EveryTextFitsAndTheShotIsWritten) {
  const int id = GetParam();
  const uikit::DialogTemplate& t = uikit::TemplateOf(id);
  uikit::Dialog dlg(t);
  dlg.Create();
  // Gives each list view columns and rows so that there is text to draw and measure. A template
  // without list views skips the loop.
  for (uikit::ListView* l : dlg.findChildren<uikit::ListView*>()) {
    l->InsertColumn(0, "Name", 100);
    l->InsertColumn(1, "Description", 150);
    for (int i = 0; i < 5; ++i) {
      int r = l->AppendItem(QStringLiteral("Row %1").arg(i));
      l->SetItemText(r, 1, QStringLiteral("Description of row %1").arg(i));
    }
    l->SetSelected(1, true);
  }
  // These control ids are filled only for the template with all controls. The line breaks exercise
  // text of several lines.
  if (id == uikit_test::kAllControls) dlg.SetControlText(1024, QStringLiteral("Line one\r\nLine two, a longer line of text\r\nLine three"));
  if (id == uikit_test::kAllControls) dlg.SetControlText(1001, QStringLiteral("Text"));
  // grab() paints the dialog into a pixmap without showing it. The size check below compares
  // device pixels with widget units, so it holds at a device pixel ratio of 1.
  QPixmap shot = dlg.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), dlg.size());
  // Each character outside the set becomes an underscore, so "A/B: c" gives "A_B__c", which is
  // usable as a file name. The id keeps templates with equal captions apart.
  const QString name = QStringLiteral("uikit-test-%1-%2").arg(id).arg(QString::fromStdString(t.caption).replace(QRegularExpression("[^A-Za-z0-9._-]"), "_"));
  EXPECT_TRUE(shot.save(ShotPath(name)));
  const auto problems = uikit::CheckTextFit(dlg);
  EXPECT_TRUE(problems.empty()) << uikit::Describe(problems);
}

INSTANTIATE_TEST_SUITE_P(Templates, RenderTest,
                         ::testing::Values(uikit_test::kAllControls, uikit_test::kExchange,
                                           uikit_test::kLabelledForm, uikit_test::kListWithButtons,
                                           uikit_test::kMultiLineButton,
                                           uikit_test::kSwatchesAndBrowseButtons));

TEST(RenderSheet, SheetAndWizardShots) {
  uikit_test::App();
  uikit_test::TestModule();
  {
    // The pages are declared before the sheet, so the sheet is destroyed first and the pages
    // outlive it.
    uikit::PropertyPage a(uikit_test::kLabelledForm), b(uikit_test::kListWithButtons);
    uikit::PropertySheet sheet(QStringLiteral("Sample Sheet"));
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.Create();
    // The texts are replaced after Create(), so the fit check sees the new, longer captions.
    sheet.SetButtonText(uikit::kIdOk, QStringLiteral("Save and Exit"));
    sheet.SetButtonText(uikit::kIdCancel, QStringLiteral("Exit"));
    EXPECT_TRUE(sheet.grab().save(ShotPath("uikit-test-sheet")));
    auto problems = uikit::CheckTextFit(sheet);
    EXPECT_TRUE(problems.empty()) << uikit::Describe(problems);
    // A page is built on its first activation, so the second page can be drawn and checked only
    // from here on.
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_TRUE(sheet.grab().save(ShotPath("uikit-test-sheet-2")));
    problems = uikit::CheckTextFit(sheet);
    EXPECT_TRUE(problems.empty()) << uikit::Describe(problems);
  }
  {
    uikit::PropertyPage a(uikit_test::kWizard1), b(uikit_test::kWizard2);
    uikit::PropertySheet sheet(QStringLiteral("Test Wizard"));
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.SetWizardMode();
    sheet.Create();
    sheet.SetWizardButtons(uikit::kWizNext);
    EXPECT_TRUE(sheet.grab().save(ShotPath("uikit-test-wizard")));
  }
}

}  // namespace

namespace {

// The first column (from the left) at which the rendered line y0..y1 has ink right of `from`.
int FirstInkFrom(const QImage& image, int from, int y0, int y1) {
  // Going column by column makes the first hit the leftmost one. Pixels of grey 128 or lighter are
  // ignored, which leaves out faint antialiased edges. A blank strip gives -1.
  for (int x = from; x < image.width(); ++x)
    for (int y = y0; y < y1; ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

// The last column with ink before `before` on the line.
int LastInkBefore(const QImage& image, int before, int y0, int y1) {
  // The column `before` itself is excluded. If it is -1 or 0, the loop does not run and the result
  // is -1.
  for (int x = before - 1; x >= 0; --x)
    for (int y = y0; y < y1; ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

}  // namespace

TEST(RenderStatic, TabsLineUpAtFixedStopsWithAGapAfterEveryLabel) {
  uikit_test::App();
  uikit::StaticText text;
  text.setFont(uikit::DialogFont());
  text.SetText(QStringLiteral("Saving status:\tSUCCESS\nNew configuration:\t|a\nOld configuration:\t|b\nA\tB"));
  text.resize(400, 80);
  QImage image(text.size(), QImage::Format_RGB32);
  // A white background is what lets the helpers treat dark pixels as ink.
  image.fill(Qt::white);
  text.render(&image);
  const int line = QFontMetrics(text.font()).height();
  const int stop = uikit::DuToPxX(uikit::StaticText::kTabStopDu);
  std::vector<int> columns;
  for (int i = 1; i < 3; ++i) {
    // The value column: the first ink past the label's end (labels are narrower than two stops).
    const int value = FirstInkFrom(image, 2 * stop - 2, i * line, (i + 1) * line);
    columns.push_back(value);
    const int labelEnd = LastInkBefore(image, value, i * line, (i + 1) * line);
    EXPECT_GE(value - labelEnd, 3) << "line " << i << ": the label touches its value";
  }
  EXPECT_EQ(columns[0], columns[1]) << "the two paths start in the same column";
  // Two blank lines would also give equal columns, both -1, so equality alone is not enough.
  EXPECT_NE(columns[0], -1);
  // Three newlines make four lines, and the tabs add no height.
  EXPECT_EQ(text.Layout(nullptr, QRect(0, 0, 400, 400)).height(), 4 * line);
}
