#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace corvelane {

class Interaction;
class ShipmentFileConverter;

// The first step of an acquisition: bringing the chosen file into the shipment file layout.
// A workbook (.xls, .xlsx, .ods) becomes a semicolon-separated file, and a conversion script,
// when one is configured, rewrites the file. What this creates is temporary and goes when
// the object does (or at cleanUp()); a file it did not create is never touched.
//
//     ShipmentInputPreparation preparation(ui, &converter);
//     const auto input = preparation.prepare({file, excel, ValoreTabX("CorvelaneConfConvCSV"), skip});
//     if (!input) return; // the user has been told why
//     ... pre-load input->fileToRead, naming the integrated file after input->chosenFile
class ShipmentInputPreparation {
public:
    struct Request {
        QString file;             // the file the user chose
        bool excel = false;       // "Tipo file" is Excel
        QString conversionScript; // path of the conversion script, empty when none
        bool skipFirstLine = false;
    };

    struct Prepared {
        // The file to read from now on.
        QString fileToRead;
        // The file as the user chose it, after a workbook has become text but before any
        // conversion script: the integrated file of the pre-load is named after it.
        QString chosenFile;
        // A converted file has no heading line, so "Salta prima riga" no longer applies.
        bool skipFirstLine = false;
    };

    // `converter` may be null when no conversion script is ever configured.
    ShipmentInputPreparation(Interaction& ui, ShipmentFileConverter* converter);
    ~ShipmentInputPreparation();
    ShipmentInputPreparation(const ShipmentInputPreparation&) = delete;
    ShipmentInputPreparation& operator=(const ShipmentInputPreparation&) = delete;

    // Nothing when the acquisition must end; the reason has been shown (a message, and for
    // semicolons inside cells one summary line per cell).
    std::optional<Prepared> prepare(const Request& request);

    // Deletes the files this run created.
    void cleanUp();
    // The files this run created (the private folder they are in goes with this object).
    QStringList temporaryFiles() const;

private:
    std::optional<QString> workbookToCsv(const QString& workbook);
    std::optional<QString> applyScript(const QString& file, const QString& script, bool skipFirstLine);
    QString privateFolder();

    Interaction& m_ui;
    ShipmentFileConverter* m_converter;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_createdBesideWorkbook;
};

} // namespace corvelane
