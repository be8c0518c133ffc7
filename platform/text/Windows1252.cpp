#include "platform/text/Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace corvelane::text {

namespace {

// The five code points that Windows-1252 leaves undefined map to the C1 controls, as
// Windows itself does, so that no byte of a file is ever lost in a round trip.
constexpr char16_t kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool undefinedByte(unsigned char b) {
    for (char16_t u : kUndefined)
        if (u == b)
            return true;
    return false;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw std::runtime_error("windows-1252 codec not available");
    QString result;
    result.reserve(bytes.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (undefinedByte(b)) {
            result += decoder.decode(bytes.sliced(start, i - start));
            result += QChar(char16_t(b));
            start = i + 1;
        }
    }
    result += decoder.decode(bytes.sliced(start));
    return result;
}

QByteArray toWindows1252(QStringView text) {
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        throw std::runtime_error("windows-1252 codec not available");
    QByteArray result;
    result.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x100 && undefinedByte(static_cast<unsigned char>(u))) {
            result += encoder.encode(text.sliced(start, i - start));
            result += char(u);
            start = i + 1;
        }
    }
    result += encoder.encode(text.sliced(start));
    return result;
}

bool isWindows1252(QStringView text) {
    const QByteArray bytes = toWindows1252(text);
    return fromWindows1252(bytes) == text;
}

} // namespace corvelane::text
