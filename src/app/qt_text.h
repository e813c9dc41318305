// The edge between the core's CP932 texts and colours and Qt's strings and colours.
#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "analysis/race_model.h"

namespace torvane::app {

// CP932 bytes as a QString (an invalid byte shows as U+FFFD).
QString FromCp932(std::string_view cp932);
// A QString as CP932 ("?" for what CP932 cannot hold).
std::string ToCp932(const QString& text);
// A UTF-8 literal of the system's texts as a QString.
inline QString Tr(const char* utf8) { return QString::fromUtf8(utf8); }

// An RGB colour, or the platform's system colour from the application palette.
QColor ToQColor(const Color& color);

}  // namespace torvane::app
