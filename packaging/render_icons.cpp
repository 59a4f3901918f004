// kv_render_icons OUTDIR: writes the two programs' icons, drawn by their own code, as PNG files
// in the layout of the hicolor icon theme: OUTDIR/hicolor/<n>x<n>/apps/<id>.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

#include "kelvaro/res/bitmaps.h"
#include "lumetra/res/templates.h"

// Stops at the first failure with status 1 and leaves the PNG files already written in place; a
// wrong argument count gives status 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kv_render_icons OUTDIR\n", stderr);
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  struct Program {
    const char* id;
    QImage (*draw)(int);
  };
  const Program programs[] = {{"org.kelvaro.Kelvaro", kelvaro::IconImage}, {"org.kelvaro.Lumetra", lumetra::IconImage}};
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(outDir).arg(size);
    // mkpath creates the missing parent directories too and succeeds when the directory is already
    // there, so a second run simply writes over the earlier icons.
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "kv_render_icons: cannot create %s\n", qPrintable(dir));
      return 1;
    }
    for (const Program& program : programs) {
      const QImage image = program.draw(size).convertToFormat(QImage::Format_ARGB32);
      const QString path = QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(program.id));
      // The directory name promises the pixel size, so an image of another size counts as a
      // failure: under 48x48/apps only a 48 by 48 image is saved.
      if (image.width() != size || image.height() != size || !image.save(path, "PNG")) {
        std::fprintf(stderr, "kv_render_icons: cannot write %s\n", qPrintable(path));
        return 1;
      }
    }
  }
  return 0;
}
