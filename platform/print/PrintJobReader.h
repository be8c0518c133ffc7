#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace corvelane::print {

// What a print job file says before its records: parameters, action, constants and the
// names of its variables and fields. Values are as the job writes them ("Etichetta",
// "Export", "PDF"); flags are true for "1".
struct PrintJobHeader {
    QString report;
    QString mode;
    QString workingFolder;
    bool showPrintDialog = false;
    bool showProgressBar = false;
    QString title;
    bool hasOutput = false;
    QString outputType;
    QString outputName;
    bool generateImplicitly = false;
    bool showAtOnce = false;
    QString action;
    QHash<QString, QString> constants;
    QStringList variables;
    QStringList fields;
};

// One record (<Testata>): its variables by name and its rows, each a field name to value map.
struct PrintJobRecord {
    QHash<QString, QString> variables;
    std::vector<QHash<QString, QString>> rows;
};

// Reads a print job file as it goes: the header first, then one record at a time, so that
// memory does not grow with the number of records. The file is Windows-1252 text; the
// job's writer codes every character outside plain ASCII as "&#NNN;" with its
// Windows-1252 code, so "&#128;" is read back as "€", not as the control character U+0080.
// A file that cannot be read, is not well formed or ends too early raises PrintError.
class PrintJobReader {
public:
    explicit PrintJobReader(const QString& path);

    const PrintJobHeader& header() const { return m_header; }
    // The next record; false after the last one.
    bool next(PrintJobRecord& record);

private:
    void readHeader();
    void readParameters();
    void readMail();
    void readOutput();
    void readConstants();
    void readDefinitions();
    QStringList readNames(const QString& listElement, const QString& itemElement);
    QHash<QString, QString> readValues(const QString& element);
    QString readText();
    void skipElement();
    QXmlStreamReader::TokenType advance();
    bool nextStart(const QString& parent);
    [[noreturn]] void fail(const QString& problem) const;

    QString m_path;
    QFile m_file;
    QXmlStreamReader m_xml;
    PrintJobHeader m_header;
    bool m_inData = false;
    bool m_dataDone = false;
};

} // namespace corvelane::print
