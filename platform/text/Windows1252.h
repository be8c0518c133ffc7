#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace corvelane::text {

// Files exchanged with the operator's Windows installations are 8-bit text in the Windows
// Latin code page (Windows-1252).
QString fromWindows1252(QByteArrayView bytes);
QByteArray toWindows1252(QStringView text);
// True when every character of the text has a Windows-1252 code.
bool isWindows1252(QStringView text);

} // namespace corvelane::text
