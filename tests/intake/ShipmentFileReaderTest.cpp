#include "intake/ShipmentFileReader.h"
#include "tests/support/Databases.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

QString writeFile(const test::TestFolder& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.file(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fixture");
    return path;
}

} // namespace

TEST(ShipmentFileReader, ReadsRecordsWithTheirPhysicalRowNumbers) {
    test::TestFolder folder;
    // A heading, a CR LF record, an empty line, a blank one, a short record, a record with
    // padded fields and Windows-1252 text, and a last record without a line end.
    const QString path = writeFile(folder, QStringLiteral("spedizioni.csv"),
                                   "File Number;Date;Shipment No\r\n"
                                   "F1;05/03/2024;7\r\n"
                                   "\r\n"
                                   "  \t \x1a\r\n"
                                   "F1;;8\n"
                                   " F1 ;\t06/03/2024\t; 9 ;Citt\xe0 \x80;;\r\n"
                                   "F1;;10");
    ShipmentFileReader reader(path);
    ASSERT_TRUE(reader.open(true));
    struct Expected {
        qint64 row;
        QString f1, f2, f3, f4, f5;
    };
    const std::vector<Expected> expected = {
        {2, "F1", "05/03/2024", "7", "", ""},
        {5, "F1", "", "8", "", ""},
        {6, "F1", "06/03/2024", "9", QStringLiteral("Città €"), ""},
        {7, "F1", "", "10", "", ""},
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(reader.next());
        SCOPED_TRACE(e.row);
        EXPECT_EQ(reader.row(), e.row);
        EXPECT_EQ(reader.field(1), e.f1);
        EXPECT_EQ(reader.field(2), e.f2);
        EXPECT_EQ(reader.field(3), e.f3);
        EXPECT_EQ(reader.field(4), e.f4);
        EXPECT_EQ(reader.field(5), e.f5);
        EXPECT_TRUE(reader.field(134).isEmpty());
    }
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.linesRead(), 6);
    EXPECT_EQ(ShipmentFileReader::countLines(path, true), 6);
    EXPECT_EQ(ShipmentFileReader::countLines(path, false), 7);

    // Opened again without skipping, the heading is a record of row 1.
    ASSERT_TRUE(reader.open(false));
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.row(), 1);
    EXPECT_EQ(reader.field(2), QStringLiteral("Date"));

    ShipmentFileReader missing(folder.file(QStringLiteral("manca.csv")));
    EXPECT_FALSE(missing.open(false));
    EXPECT_FALSE(missing.errorString().isEmpty());
    EXPECT_EQ(ShipmentFileReader::countLines(folder.file(QStringLiteral("manca.csv")), false), -1);
}

// Records that straddle the blocks the file is read in, and a line longer than a block,
// come out whole.
TEST(ShipmentFileReader, RecordsSurviveBlockBoundaries) {
    test::TestFolder folder;
    QByteArray bytes;
    const QByteArray filler(397, 'x');
    for (int i = 1; i <= 6000; ++i)
        bytes += "F1;" + QByteArray::number(i) + ";" + filler + ";" + QByteArray::number(i * 2) + "\r\n";
    const QByteArray longValue(3 << 20, 'L');
    bytes += "F1;6001;" + longValue + ";12002\r\n";
    const QString path = writeFile(folder, QStringLiteral("grande.csv"), bytes);

    ShipmentFileReader reader(path);
    ASSERT_TRUE(reader.open(false));
    int records = 0;
    while (reader.next()) {
        ++records;
        ASSERT_EQ(reader.row(), records);
        ASSERT_EQ(reader.field(2).toInt(), records);
        ASSERT_EQ(reader.field(4).toInt(), records * 2);
        ASSERT_EQ(reader.field(3).size(), records == 6001 ? longValue.size() : filler.size());
    }
    EXPECT_EQ(records, 6001);
}

// Asked to, the reader decodes a client's file by what it is: by its byte order mark, else as
// UTF-8 when the whole file reads as such and holds multi-byte sequences, else as Windows-1252.
// A character cut by the block the file is read in comes out whole.
TEST(ShipmentFileReader, DetectsTheEncodingOfAClientsFile) {
    using E = ShipmentFileReader::TextEncoding;
    const QString text = QStringLiteral("F1;Città €;Łódź\r\n");
    const auto utf16 = [&](bool bigEndian) {
        QStringEncoder encoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                               QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder(text));
    };
    // "à" split by the end of the first block.
    const QByteArray straddling = QByteArray((1 << 20) - 5, 'x') + ";Citt\xc3\xa0;2\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        E encoding;
        QString field2;
    };
    const Case cases[] = {
        {"Windows-1252", "F1;Citt\xe0 \x80;2\r\n", E::Windows1252, QStringLiteral("Città €")},
        {"plain ASCII", "F1;Citta;2\r\n", E::Windows1252, QStringLiteral("Citta")},
        {"UTF-8 without a mark", text.toUtf8(), E::Utf8, QStringLiteral("Città €")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), E::Utf8Bom, QStringLiteral("Città €")},
        {"UTF-16 little-endian", utf16(false), E::Utf16LE, QStringLiteral("Città €")},
        {"UTF-16 big-endian", utf16(true), E::Utf16BE, QStringLiteral("Città €")},
        // A sequence cut short by the end of the file is no UTF-8.
        {"UTF-8 cut short", "F1;Citt\xc3", E::Windows1252, QStringLiteral("CittÃ")},
        {"a character across two blocks", straddling, E::Utf8, QStringLiteral("Città")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestFolder folder;
        const QString path = writeFile(folder, QStringLiteral("cliente.csv"), c.bytes);
        EXPECT_EQ(ShipmentFileReader::detectEncoding(path), c.encoding);
        ShipmentFileReader reader(path, ShipmentFileReader::Decoding::Detect);
        ASSERT_TRUE(reader.open(false));
        EXPECT_EQ(reader.encoding(), c.encoding);
        ASSERT_TRUE(reader.next());
        EXPECT_EQ(reader.field(2), c.field2);
        EXPECT_FALSE(reader.next());
        // The module's own files are always the code page.
        ShipmentFileReader plain(path);
        ASSERT_TRUE(plain.open(false));
        EXPECT_EQ(plain.encoding(), E::Windows1252);
    }
}
