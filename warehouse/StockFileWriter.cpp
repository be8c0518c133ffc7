/*
 * Builds the warehouse file of one inbound document, reading the document header from one host
 * database and its parcels from the other. write(context, request) connects to both and hands them
 * to write(warehouse, documents, request). That method reads the header, counts the parcels, then
 * writes one line per parcel that mixes header fields, the count, parcel columns and the carrier
 * in the file's field order. Lines are converted to Windows-1252 and buffered, written in blocks
 * of 64 KiB, and the file is committed after the last block. Any exception gives Failed with zero
 * lines.
 */
#include "warehouse/StockFileWriter.h"

#include "frame/ReplacingFile.h"
#include "frame/HostDatabases.h"
#include "frame/TabX.h"
#include "frame/ValueText.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "warehouse/StockFile.h"

namespace corvelane {

namespace {

using Outcome = StockFileWriteResult::Outcome;

// Written out whenever this much text is waiting.
constexpr qsizetype kFlushBytes = 64 * 1024;

// One FROM and WHERE serve both the count and the list, so field 12 counts exactly the rows
// written. Because the joins are LEFT joins, an INDOC row with no DETTCOLL rows still yields one
// row, with its parcel columns null.
const char* const kParcelsFrom =
    " FROM INDOC A LEFT JOIN DETTCOLL B ON A.ID = B.CODICEDOCUMENTOINGRESSO "
    "LEFT JOIN PALLET C ON B.PALLET = C.CODICE "
    "LEFT JOIN PRODCOL D ON D.CODICEDEPOSITANTE = B.DEPOSITANTE AND D.CODICEPRODCOLLO = B.PRODCOLLO "
    "WHERE A.RIFDOCSOL = :RIFDOCSOL";

} // namespace

QString StockFileWriter::documentSql() {
    return QStringLiteral("SELECT NUMERODOC, DATADOC, CMR_REF_FILE_1, CMR_REF_FILE_2, CMR_REF_FILE_3, "
                          "REF_TRUCK1, REF_TRUCK2, REF_TRUCK3, SERVICE, TOTALEPALLET, NUMEROCARTONI, "
                          "TARGACAMION FROM DOCSOL WHERE CODICE = :CODICE");
}

QString StockFileWriter::parcelsSql() {
    return QStringLiteral("SELECT C.POSIZIONE, C.SEGNAPALLET, B.CODICEABARREDEP, B.NUMEROORDINEDEP, "
                          "B.PRODCOLLO, B.CODICEABARRE, D.DESCRIZIONE, D.DESCRIZIONE2, D.VALORE, "
                          "D.VOLUMEMCB, D.QUANTITAMERCEDEFAULT, D.PESO, A.CAUSALE, "
                          "A.CODICECLIENTEPROVENIENZA, A.CODICEFORNITOREPROVENIENZA, D.CLASSIFICAZIONE2") +
           QLatin1String(kParcelsFrom) + QStringLiteral(" ORDER BY B.CODICEABARRE");
}

QString StockFileWriter::parcelCountSql() {
    return QStringLiteral("SELECT COUNT(*)") + QLatin1String(kParcelsFrom);
}

QString StockFileWriter::documentsGridSql() {
    return QStringLiteral("SELECT * FROM DOCSOL");
}

// MIN(ID) picks one inbound entry when several INDOC rows refer to the same document.
QString StockFileWriter::linkedParcelsGridSql(qint64 document) {
    // The code is a number the program formats itself, never text from outside.
    return QStringLiteral("SELECT * FROM DETTCOLL WHERE CODICEDOCUMENTOINGRESSO IS NOT DISTINCT FROM "
                          "(SELECT MIN(ID) FROM INDOC WHERE RIFDOCSOL = %1)")
        .arg(document);
}

FileRequest StockFileWriter::saveRequest() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = QStringLiteral("Salvataggio file export");
    request.filter = QStringLiteral("File CSV (*.csv)|*.CSV");
    return request;
}

// Shows the message only when one is given, so a successful write shows nothing.
StockFileWriteResult StockFileWriter::finish(StockFileWriteResult result, Outcome outcome, MessageKind kind,
                                             const QString& message) {
    result.outcome = outcome;
    result.message = message;
    if (!message.isEmpty())
        m_ui.message(kind, message);
    return result;
}

StockFileWriteResult StockFileWriter::write(TTabXForm& context, const StockFileWriteRequest& request) {
    const HostDatabases host(context);
    fb::Attachment warehouse;
    // The warehouse archive is tried first; if it fails, the documents archive is never opened.
    if (!HostDatabases::connectExistingPath(context.connector(), warehouse, host.warehousePath()))
        return finish({}, Outcome::Failed, MessageKind::Error,
                      QStringLiteral("Impossibile connettersi all'archivio Depotrix"));
    fb::Attachment documents;
    if (!HostDatabases::connectExistingPath(context.connector(), documents, host.documentsPath()))
        return finish({}, Outcome::Failed, MessageKind::Error,
                      QStringLiteral("Impossibile connettersi all'archivio Quadrivo"));
    return write(warehouse, documents, request);
}

StockFileWriteResult StockFileWriter::write(fb::Attachment& warehouse, fb::Attachment& documents,
                                            const StockFileWriteRequest& request) {
    StockFileWriteResult result;
    result.path = request.path;
    // Both reads use concurrency isolation, so each transaction sees a stable snapshot for as long
    // as it runs.
    const fb::TransactionOptions reading{fb::TransactionOptions::Isolation::Concurrency, false, true};
    try {
        // Fields 01 to 11 and the carrier come from the document header.
        fb::Transaction documentRead(documents, reading);
        fb::Statement document(documentRead, documentSql().toStdString());
        document.set("CODICE", request.document).execute();
        // A missing document returns before the file is opened, so an older file of that name is
        // left untouched.
        if (!document.fetch())
            return finish(result, Outcome::Refused, MessageKind::Warning,
                          QStringLiteral("Il documento %1 non è stato trovato").arg(request.document));
        QStringList header;
        QString carrier;
        {
            ValueText text(document);
            // Columns 0 to 10 of documentSql are fields 1 to 11; column 11, TARGACAMION, is kept
            // aside as the carrier for field 22.
            for (int i = 0; i < 11; ++i)
                header << StockFile::fieldText(text(i));
            carrier = StockFile::fieldText(text(11));
        }

        fb::Transaction parcelRead(warehouse, reading);
        fb::Statement count(parcelRead, parcelCountSql().toStdString());
        count.set("RIFDOCSOL", request.document);
        // The count is read in the same snapshot transaction as the list that follows, so it
        // matches the lines written.
        const QString verified = QString::number(count.scalarInt());

        ReplacingFile file(request.path);
        if (!file.open())
            throw std::runtime_error(file.errorString().toStdString());
        fb::Statement parcels(parcelRead, parcelsSql().toStdString());
        parcels.set("RIFDOCSOL", request.document).execute();
        ValueText text(parcels);
        QByteArray pending;
        const auto field = [&pending](const QString& value) {
            pending += text::toWindows1252(value);
            pending += ';';
        };
        // Field order on each line: the 11 header fields, the count as field 12, columns 0 to 8 as
        // 13 to 21, the carrier as 22, columns 9 to 11 as 23 to 25, the arrival type as 26, and
        // columns 13 to 15 as 27 to 29. That makes 29, each followed by ";".
        while (parcels.fetch()) {
            for (const QString& value : header)
                field(value);
            field(verified);
            for (int i = 0; i <= 8; ++i) // position to the product's value
                field(StockFile::fieldText(text(i)));
            field(carrier);
            for (int i = 9; i <= 11; ++i) // volume, quantity, weight
                field(StockFile::fieldText(text(i)));
            // The causal is not copied as it stands but turned into the arrival type the loader
            // expects.
            field(StockFile::fileArrival(text(12)));
            for (int i = 13; i <= 15; ++i)
                field(StockFile::fieldText(text(i)));
            pending += "\r\n";
            ++result.lines;
            // Flushing at 64 KiB keeps memory bounded however many parcels the document has.
            if (pending.size() >= kFlushBytes) {
                if (!file.write(pending.constData(), pending.size()))
                    throw std::runtime_error(file.errorString().toStdString());
                pending.clear();
            }
        }
        // The remaining buffer, possibly empty, is written first; only a successful commit puts
        // the new file in place of an older one.
        if (!file.write(pending.constData(), pending.size()) || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception& e) {
        // Set to 0 because a Failed outcome leaves no file.
        result.lines = 0;
        return finish(result, Outcome::Failed, MessageKind::Error,
                      QStringLiteral("Errore durante la scrittura del file \"%1\":\r%2")
                          .arg(request.path, QString::fromUtf8(e.what())));
    }
    // Success carries no message, so nothing is shown.
    result.outcome = Outcome::Written;
    return result;
}

} // namespace corvelane
