#pragma once

#include "frame/Interaction.h"

#include <QString>

namespace corvelane {

class TTabXForm;
namespace fb {
class Attachment;
}

// What "OK" of "Ottieni da Depotrix" is given: the chosen document and the file to write.
struct StockFileWriteRequest {
    qint64 document = 0; // CODICE of the DOCSOL row
    QString path;
};

struct StockFileWriteResult {
    enum class Outcome {
        Written, // the file holds one line per parcel of the document
        Refused, // no such document: a warning, no file
        Failed,  // a host database or the file could not be read or written: no file
    };
    Outcome outcome = Outcome::Refused;
    qint64 lines = 0;
    QString path;
    QString message; // the text shown, when any
};

// Writes the warehouse file of one inbound document of the host databases: one line per
// parcel of the document's inbound entry, its 29 fields in the text form the loader reads
// back (decimal comma, dates dd/MM/yyyy). The file is Windows-1252 text and replaces an
// older file of the same name only once written whole.
class StockFileWriter {
public:
    explicit StockFileWriter(Interaction& ui) : m_ui(ui) {}

    // The document and its parcels read from databases already open.
    StockFileWriteResult write(fb::Attachment& warehouse, fb::Attachment& documents,
                               const StockFileWriteRequest& request);
    // The same, opening the host databases of the context first.
    StockFileWriteResult write(TTabXForm& context, const StockFileWriteRequest& request);

    // "Salvataggio file export".
    static FileRequest saveRequest();

    // The statements, for the test that prepares them all.
    static QString documentSql();
    static QString parcelsSql();
    static QString parcelCountSql();
    // The dialog's grids: the documents, and the parcels of a document's inbound entry (those
    // without a document when it has none).
    static QString documentsGridSql();
    static QString linkedParcelsGridSql(qint64 document);

private:
    StockFileWriteResult finish(StockFileWriteResult result, StockFileWriteResult::Outcome outcome,
                                MessageKind kind, const QString& message);

    Interaction& m_ui;
};

} // namespace corvelane
