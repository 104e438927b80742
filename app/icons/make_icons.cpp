// Draws the program's icon "MAINICON" at every size it ships in and writes the PNGs and one .ico
// holding all of them. Run from the repository root after changing the drawing:
//   cmake --build BUILD --target orva-make-icons && BUILD/app/qt/orva-make-icons app/icons
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 72, 96, 128};

// A blue tile with a key/value sheet and an orange arrow carrying it over: the transfer.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 128.0, size / 128.0);

  QLinearGradient tile(0, 0, 0, 128);
  tile.setColorAt(0, QColor(0x2f, 0x7f, 0xd6));
  tile.setColorAt(1, QColor(0x17, 0x3f, 0x86));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);

  // The sheet: a white page with two columns of rows.
  painter.setBrush(QColor(0xfa, 0xfb, 0xfd));
  painter.drawRoundedRect(QRectF(18, 20, 64, 84), 6, 6);
  painter.setBrush(QColor(0x9a, 0xb4, 0xd8));
  for (int row = 0; row < 4; ++row) {
    painter.drawRect(QRectF(26, 32 + row * 17, 16, 8));
    painter.drawRect(QRectF(46, 32 + row * 17, 28, 8));
  }

  // The arrow.
  QPainterPath arrow;
  arrow.moveTo(62, 70);
  arrow.lineTo(88, 70);
  arrow.lineTo(88, 56);
  arrow.lineTo(116, 82);
  arrow.lineTo(88, 108);
  arrow.lineTo(88, 94);
  arrow.lineTo(62, 94);
  arrow.closeSubpath();
  painter.setBrush(QColor(0xf5, 0x8a, 0x1f));
  painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(arrow);
  return image;
}

void PutLe16(QByteArray& bytes, int value) {
  bytes.append(static_cast<char>(value & 0xff));
  bytes.append(static_cast<char>((value >> 8) & 0xff));
}

void PutLe32(QByteArray& bytes, qint64 value) {
  PutLe16(bytes, static_cast<int>(value & 0xffff));
  PutLe16(bytes, static_cast<int>((value >> 16) & 0xffff));
}

// An .ico whose images are stored as PNG, which Windows reads since Vista.
QByteArray IcoFile(const std::vector<QByteArray>& pngs) {
  QByteArray ico;
  PutLe16(ico, 0);  // reserved
  PutLe16(ico, 1);  // icon
  PutLe16(ico, static_cast<int>(pngs.size()));
  qint64 offset = 6 + 16 * static_cast<qint64>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const int size = kSizes[i];
    ico.append(static_cast<char>(size >= 256 ? 0 : size));
    ico.append(static_cast<char>(size >= 256 ? 0 : size));
    ico.append('\0');  // no palette
    ico.append('\0');
    PutLe16(ico, 1);   // planes
    PutLe16(ico, 32);  // bits per pixel
    PutLe32(ico, pngs[i].size());
    PutLe32(ico, offset);
    offset += pngs[i].size();
  }
  for (const QByteArray& png : pngs) ico.append(png);
  return ico;
}

bool WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing into images needs no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  std::vector<QByteArray> pngs;
  for (const int size : kSizes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    DrawIcon(size).save(&buffer, "PNG");
    const QString name = QStringLiteral("%1/mainicon-%2.png").arg(folder).arg(size);
    if (!WriteFile(name, png)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
      return 1;
    }
    pngs.push_back(png);
  }
  if (!WriteFile(folder + QStringLiteral("/mainicon.ico"), IcoFile(pngs))) {
    std::fprintf(stderr, "cannot write the .ico file\n");
    return 1;
  }
  return 0;
}
