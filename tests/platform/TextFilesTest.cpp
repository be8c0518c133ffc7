/*
 * Tests the Windows-1252 conversions and IniFile. The codec must map each of the bytes 1 to 255 to
 * one character and back unchanged, and must turn characters outside the code page into the byte
 * 0x1A. IniFile must find sections and keys whatever their case and return values as written.
 * setValue must change or add a key and leave the other sections readable, creating the file when
 * it is missing.
 */
#include "platform/text/IniFile.h"
#include "platform/text/Windows1252.h"
#include "tests/support/Databases.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    // Starting at 1, the array holds 255 bytes, and decoding must give exactly one character for
    // each of them.
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString decoded = text::fromWindows1252(all);
    EXPECT_EQ(decoded.size(), 255);
    EXPECT_EQ(text::toWindows1252(decoded), all);
    EXPECT_EQ(text::fromWindows1252("\x80\xB4\xE8"), QStringLiteral("€´è"));
    EXPECT_TRUE(text::isWindows1252(QStringLiteral("Perché €")));
    EXPECT_FALSE(text::isWindows1252(QStringLiteral("Ω")));
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeSub) {
    // The emoji is a surrogate pair of two UTF-16 units, yet it becomes a single 0x1A, while €
    // maps to 0x80.
    EXPECT_EQ(text::toWindows1252(QStringLiteral("aΩ€\U0001F600z")), QByteArray("a\x1a\x80\x1az"));
    // U+0080 has no byte of its own, because 0x80 already stands for €, so it also becomes 0x1A.
    EXPECT_EQ(text::toWindows1252(QString(QChar(0x80))), QByteArray("\x1a"));
    // 0x81 decodes to U+0081 while 0x9F decodes to Ÿ (U+0178), so even bytes with no letter of
    // their own survive the round trip.
    EXPECT_EQ(text::fromWindows1252("\x81\x9f\xa0"), QString::fromUtf16(u"\u0081\u0178\u00a0"));
}

TEST(IniFile, ReadsWindowsIniFilesAndKeepsOtherLinesOnWrite) {
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("dati.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "nome server" contains a space and is lower case, and the path value has doubled leading
    // backslashes and a trailing one; every line ends in CRLF.
    file.write("; archivi\r\n[config]\r\nnome server = SRV01\r\nPercorsoDatabase=\\\\SRV01\\dati\\\r\n\r\n[ALTRO]\r\nX=1\r\n");
    file.close();

    text::IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("CONFIG"), QStringLiteral("Nome Server")), QStringLiteral("SRV01"));
    EXPECT_EQ(ini.value(QStringLiteral("CONFIG"), QStringLiteral("PercorsoDatabase")), QStringLiteral("\\\\SRV01\\dati\\"));
    // A key that is absent yields an empty QString, not an error.
    EXPECT_EQ(ini.value(QStringLiteral("CONFIG"), QStringLiteral("Alias")), QString());

    ASSERT_TRUE(ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Lettera Disco Server"), QStringLiteral("D")));
    // The key is spelled in another case, and reading it back through a third spelling must give
    // SRV02.
    ASSERT_TRUE(ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("NOME SERVER"), QStringLiteral("SRV02")));
    text::IniFile again(path);
    EXPECT_EQ(again.value(QStringLiteral("CONFIG"), QStringLiteral("Nome Server")), QStringLiteral("SRV02"));
    EXPECT_EQ(again.value(QStringLiteral("CONFIG"), QStringLiteral("Lettera Disco Server")), QStringLiteral("D"));
    EXPECT_EQ(again.value(QStringLiteral("ALTRO"), QStringLiteral("X")), QStringLiteral("1"));

    // A missing file reads as empty, and setValue then creates it with the section and the key.
    text::IniFile missing(folder.file(QStringLiteral("nuovo.ini")));
    EXPECT_EQ(missing.value(QStringLiteral("CONFIG"), QStringLiteral("Nome Server")), QString());
    ASSERT_TRUE(missing.setValue(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"), QStringLiteral("PC")));
    EXPECT_EQ(text::IniFile(folder.file(QStringLiteral("nuovo.ini"))).value(QStringLiteral("config"), QStringLiteral("nome server")),
              QStringLiteral("PC"));
}
