/*
 * Converts between the core's CP932 byte strings and QString by way of UTF-8. It also turns the
 * core's colours into QColors, reading system colours from the application palette at each call.
 */
#include "app/qt_text.h"

#include <QApplication>
#include <QPalette>

#include "racing/cp932.h"

namespace torvane::app {

QString FromCp932(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8Lossy(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString& text) { return Utf8ToCp932Lossy(text.toStdString()); }

QColor ToQColor(const Color& color) {
  const QPalette palette = QApplication::palette();
  switch (color.kind) {
    case Color::Kind::ButtonFace:
      return palette.color(QPalette::Button);
    case Color::Kind::InfoBackground:
      return palette.color(QPalette::ToolTipBase);
    case Color::Kind::Window:
      return palette.color(QPalette::Base);
    case Color::Kind::Rgb:
      break;
  }
  // Red is in bits 16–23, green in 8–15 and blue in 0–7; 0x336699 gives (0x33, 0x66, 0x99).
  return QColor::fromRgb((color.rgb >> 16) & 0xFF, (color.rgb >> 8) & 0xFF, color.rgb & 0xFF);
}

}  // namespace torvane::app
