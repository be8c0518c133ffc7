/*
 * Imports a file's carton products into the warehouse's PRODCOL table and, when m_populate is set,
 * into ORSETACOD. Verifica counts the distinct product rows, then walks them to log products
 * already present; if any are present without forceUpdate, it stops. Esegui reads the same rows
 * again, inserting or updating each row per table. A refused row is logged and counted rather than
 * stopping the run. After the write, any errors leave the file unmarked; otherwise markTransferred
 * flags it. consoleVariant changes the writer code, how errors are raised and the filter used when
 * marking.
 */
#include "warehouse/AcquisizioneProdCol.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

// A missing value prints as "".
QString quoted(const std::optional<QString>& text) {
    return QLatin1Char('"') + text.value_or(QString()) + QLatin1Char('"');
}

} // namespace

TAcquisizioneProdCol::TAcquisizioneProdCol(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
    // The console variant always populates. Otherwise a setting of exactly "1" turns populating
    // off.
    m_populate = consoleVariant() ||
                 context().ValoreTabX(QStringLiteral("PopolaTabAccessorie"), false) != QLatin1String("1");
}

int TAcquisizioneProdCol::writerCode() const {
    return consoleVariant() ? context().GetNumUser() : operatorCode();
}

// Returns nullopt only when both parts are empty. Otherwise it joins them with a space, so model
// "M12" with no color gives "M12 " and color "RED" alone gives " RED".
std::optional<QString> TAcquisizioneProdCol::descrizione(const std::optional<QString>& model,
                                                         const std::optional<QString>& color) {
    const QString m = model.value_or(QString());
    const QString c = color.value_or(QString());
    if (m.isEmpty() && c.isEmpty())
        return std::nullopt;
    return m + QLatin1Char(' ') + c;
}

TAcquisizioneProdCol::Product TAcquisizioneProdCol::readProduct(fb::Statement& source) const {
    Product p;
    p.barcode = source.optText("CODICE10_ORSETA");
    p.model = source.optText("MODEL");
    p.product = source.optText("PRODUCT");
    p.color = source.optText("COLOR");
    p.assCode = source.optText("ASS_CODE");
    p.assortment = source.optText("ASSORTMENT");
    p.pairsQty = source.optInteger("PAIRS_QTY");
    p.description = source.optText("DESCRIPTION");
    p.insuranceValue = source.optDecimal("INSURANCE_VALUE_DEP_DETAIL");
    // BARCODE_CLIENT is selected only when populating, so it is read only then.
    if (m_populate)
        p.barcodeClient = source.optText("BARCODE_CLIENT");
    return p;
}

QString TAcquisizioneProdCol::sourceSql() const {
    // The file's name column whatever the work type, and no status filter: a cancelled
    // shipment's products are products all the same.
    return QStringLiteral("SELECT DISTINCT B.CODICE10_ORSETA, B.MODEL, B.PRODUCT, B.COLOR, B.ASS_CODE, "
                          "B.ASSORTMENT, B.PAIRS_QTY, B.DESCRIPTION, B.INSURANCE_VALUE_DEP_DETAIL%1 "
                          "FROM CORVELANE A JOIN CORVELANE_COLLI B ON A.ID = B.ID_PRATICA "
                          "WHERE A.CORVELANE_NAME = :NAME ORDER BY B.CODICE10_ORSETA")
        .arg(m_populate ? QStringLiteral(", B.BARCODE_CLIENT") : QString());
}

bool TAcquisizioneProdCol::Verifica() {
    checkFileNumber();
    readDepositor();
    // The console variant re-raises the same message with MessageKind::Error; other callers get
    // the original error unchanged.
    try {
        openWarehouse();
    } catch (const OperationError& e) {
        if (!consoleVariant())
            throw;
        throw OperationError(e.message(), MessageKind::Error);
    }

    fb::Statement& orsetacod =
        prepare(Db::Warehouse, QStringLiteral("SELECT COUNT(*) FROM ORSETACOD WHERE BAR10 = :BAR10"));
    fb::Statement& prodcol = prepare(Db::Warehouse, QStringLiteral("SELECT COUNT(*) FROM PRODCOL WHERE "
                                                                   "CODICEPRODCOLLO = :CODICE AND "
                                                                   "CODICEDEPOSITANTE = :DEP"));
    // The depositor is bound once; only the product code changes for each row.
    prodcol.set("DEP", depositor());

    // The products are read twice, here and by Esegui, rather than kept: a file of half a
    // million cartons is as many distinct rows.
    fb::Statement count(transaction(Db::Archive),
                        QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(sourceSql()).toStdString());
    count.set("NAME", fileNumber());
    // total is kept in m_counters and is reused by Esegui for its progress steps.
    m_counters.total = count.scalarInt();
    if (m_counters.total == 0)
        throw OperationError(
            QStringLiteral("Nessun prodotto trovato per l'Corvelane File Number \"%1\"").arg(fileNumber()));

    memo(QStringLiteral("Inizio verifica prodotti già presenti"));
    progressStart();
    fb::Statement source(transaction(Db::Archive), sourceSql().toStdString());
    source.set("NAME", fileNumber());
    source.execute();
    qint64 i = 0;
    while (source.fetch()) {
        const Product p = readProduct(source);
        progressStep(++i, m_counters.total);
        prodcol.set("CODICE", p.barcode);
        // ORSETACOD is checked only when PRODCOL has no row and populating is on.
        bool present = prodcol.scalarInt() > 0;
        if (!present && m_populate) {
            orsetacod.set("BAR10", p.barcode);
            present = orsetacod.scalarInt() > 0;
        }
        if (!present)
            continue;
        ++m_counters.present;
        memo(m_populate ? QStringLiteral("- Dati già presenti in ORSETACOD e/o PRODCOL per il prodotto")
                        : QStringLiteral("- Dati già presenti in PRODCOL per il prodotto"));
        memo(QStringLiteral("BARCODE: ") + quoted(p.barcode));
        memo(QStringLiteral("ARTICLE: ") + quoted(p.model));
        memo(QStringLiteral("PRODUCT: ") + quoted(p.product));
        memo(QStringLiteral("COLOR: ") + quoted(p.color));
        memo(QString());
    }
    memo(QStringLiteral("Verifica prodotti già presenti terminata"));
    // Present products are only logged above; without forceUpdate, they stop the run here.
    if (m_counters.present > 0 && !m_request.forceUpdate)
        throw OperationError(QStringLiteral(
            "Attenzione: sono stati rilevati dei prodotti già presenti. Per procedere con l'elaborazione "
            "è necessario settare il flag \"Forza aggiornamento barcode già acquisiti\""));
    return true;
}

bool TAcquisizioneProdCol::ChiediConferma() {
    return interaction().ask(
        QStringLiteral("Avviare l'importazione di %1 prodotti? (%2 di questi sono già presenti)")
            .arg(Formats::count(m_counters.total), Formats::count(m_counters.present)));
}

bool TAcquisizioneProdCol::Esegui() {
    memo(QStringLiteral("Inizio import"));
    // Only errors is reset here; total and present carry over from Verifica.
    m_counters.errors = 0;
    write(QStringLiteral("Errore interno durante l'import dei prodotti:"), [this] {
        const int op = writerCode();
        fb::Statement& findOrsetacod =
            prepare(Db::Warehouse, QStringLiteral("SELECT COUNT(*) FROM ORSETACOD WHERE BAR10 = :BAR10"));
        fb::Statement& insertOrsetacod = prepare(
            Db::Warehouse,
            QStringLiteral(
                "INSERT INTO ORSETACOD (ID, NOMEFILEINIZIALE, NOMEULTIMOFILE, BAR10, ARTICLE, PRODCODE, "
                "COLOUR, SIZERUNC, SIZERUND, X, DESCRIPTION, BARCODECLIENT, INSURANCEVAL) "
                "VALUES (GEN_ID(IDORSETACODCOUNTER, 1), :NAME, :NAME, :BAR10, :ARTICLE, :PRODCODE, "
                ":COLOUR, :SIZERUNC, :SIZERUND, :X, :DESCRIPTION, :BARCODECLIENT, :INSURANCEVAL)"));
        fb::Statement& updateOrsetacod = prepare(
            Db::Warehouse,
            QStringLiteral(
                "UPDATE ORSETACOD SET NOMEULTIMOFILE = :NAME, ARTICLE = :ARTICLE, PRODCODE = :PRODCODE, "
                "COLOUR = :COLOUR, SIZERUNC = :SIZERUNC, SIZERUND = :SIZERUND, X = :X, "
                "DESCRIPTION = :DESCRIPTION, BARCODECLIENT = :BARCODECLIENT, "
                "INSURANCEVAL = :INSURANCEVAL WHERE BAR10 = :BAR10"));
        fb::Statement& findProdcol = prepare(
            Db::Warehouse, QStringLiteral("SELECT COUNT(*) FROM PRODCOL WHERE CODICEPRODCOLLO = :CODICE "
                                          "AND CODICEDEPOSITANTE = :DEP"));
        fb::Statement& insertProdcol =
            prepare(Db::Warehouse,
                    QStringLiteral(
                        "INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, DESCRIZIONE2, "
                        "CLASSIFICAZIONE1, CLASSIFICAZIONE2, CLASSIFICAZIONE3, OP1, OP2, ARTICOLO, VALORE) "
                        "VALUES (:CODICE, :DEP, :DESCRIZIONE, :DESCRIZIONE2, :CLASS1, :CLASS2, :CLASS3, :OP, "
                        ":OP, :ARTICOLO, :VALORE)"));
        fb::Statement& updateProdcol =
            prepare(Db::Warehouse,
                    QStringLiteral(
                        "UPDATE PRODCOL SET DESCRIZIONE = :DESCRIZIONE, DESCRIZIONE2 = :DESCRIZIONE2, "
                        "CLASSIFICAZIONE1 = :CLASS1, CLASSIFICAZIONE2 = :CLASS2, CLASSIFICAZIONE3 = :CLASS3, "
                        "ARTICOLO = :ARTICOLO, VALORE = :VALORE, OP2 = :OP "
                        "WHERE CODICEPRODCOLLO = :CODICE AND CODICEDEPOSITANTE = :DEP"));
        // File name, depositor and operator are bound once, and each row sets the rest.
        for (fb::Statement* s : {&insertOrsetacod, &updateOrsetacod})
            s->set("NAME", fileNumber());
        for (fb::Statement* s : {&findProdcol, &insertProdcol, &updateProdcol})
            s->set("DEP", depositor());
        for (fb::Statement* s : {&insertProdcol, &updateProdcol})
            s->set("OP", op);

        // A row the database refuses is reported and skipped; the statement's own work is
        // undone by the database, the run goes on.
        auto attempt = [this](fb::Statement& statement, const char* what, const char* table,
                              const std::optional<QString>& barcode) {
            try {
                statement.execute();
            } catch (const fb::Error& e) {
                ++m_counters.errors;
                memo(QStringLiteral("- Errore durante %1 in %2 del prodotto \"%3\":")
                         .arg(QLatin1String(what), QLatin1String(table), barcode.value_or(QString())));
                memo(e.text());
            }
        };

        // The same query as Verifica's is run again inside the write, rather than reusing rows
        // kept from the checks.
        fb::Statement& source = prepare(Db::Archive, sourceSql());
        source.set("NAME", fileNumber());
        source.execute();
        progressStart();
        qint64 i = 0;
        while (source.fetch()) {
            const Product p = readProduct(source);
            progressStep(++i, m_counters.total);
            if (m_populate) {
                findOrsetacod.set("BAR10", p.barcode);
                // A count below 1 selects the insert; otherwise the row keyed by BAR10 is updated.
                const bool insert = findOrsetacod.scalarInt() < 1;
                fb::Statement& s = insert ? insertOrsetacod : updateOrsetacod;
                s.set("BAR10", p.barcode)
                    .set("ARTICLE", p.model)
                    .set("PRODCODE", p.product)
                    .set("COLOUR", p.color)
                    .set("SIZERUNC", p.assCode)
                    .set("SIZERUND", p.assortment)
                    .set("X", p.pairsQty)
                    .set("DESCRIPTION", p.description)
                    .set("BARCODECLIENT", p.barcodeClient)
                    .set("INSURANCEVAL", p.insuranceValue);
                attempt(s, insert ? "l'inserimento" : "l'aggiornamento", "ORSETACOD", p.barcode);
            }
            // The insert sets OP1 and OP2 to the writer code; the update sets only OP2, so OP1
            // keeps the code of the first writer.
            findProdcol.set("CODICE", p.barcode);
            const bool insert = findProdcol.scalarInt() < 1;
            fb::Statement& s = insert ? insertProdcol : updateProdcol;
            s.set("CODICE", p.barcode)
                .set("DESCRIZIONE", descrizione(p.model, p.color))
                .set("DESCRIZIONE2", p.assortment)
                .set("CLASS1", p.description)
                .set("CLASS2", p.product)
                .set("CLASS3", p.assCode)
                .set("ARTICOLO", p.model)
                .set("VALORE", p.insuranceValue);
            attempt(s, insert ? "l'inserimento" : "l'aggiornamento", "PRODCOL", p.barcode);
        }
    });

    // The rows that worked are committed; a file with rows missing is not marked, so that it
    // is still offered for acquisition and a run with force update completes it.
    if (m_counters.errors > 0)
        throw OperationError(
            QStringLiteral("Import terminato con %1 errori: il file \"%2\" non è stato segnato "
                           "come trasferito")
                .arg(Formats::count(m_counters.errors), fileNumber()));
    // markTransferred runs in its own write, after the import's write has ended.
    markTransferred();
    memo(QStringLiteral("Import terminato"));
    progressStart();
    return true;
}

// IS DISTINCT FROM keeps rows whose status is NULL. Only the non-console variant also leaves out
// 'ANNULLATA' shipments.
void TAcquisizioneProdCol::markTransferred() {
    // The import console's section marks cancelled shipments too.
    const QString sql =
        QStringLiteral("UPDATE CORVELANE SET TRASFERITOPRODCOL = 1, DATATRASFPRODCOL = CURRENT_DATE "
                       "WHERE CORVELANE_NAME = :NAME AND STATUS_ELIMINAZ IS DISTINCT FROM "
                       "'ELIMINATA'%1")
            .arg(consoleVariant() ? QString()
                                  : QStringLiteral(" AND STATUS_PRATICA IS DISTINCT FROM "
                                                   "'ANNULLATA'"));
    const QString failure =
        consoleVariant()
            ? QStringLiteral(
                  "Errore interno durnate l'aggiornamento di Corvelane per settare l'avvenuto import "
                  "dei prodotti:")
            : QStringLiteral(
                  "Errore interno durante l'aggiornamento di Corvelane per settare l'avvenuto import "
                  "dei prodotti:");
    try {
        write(failure, [&] {
            fb::Statement& update = prepare(Db::Archive, sql);
            update.set("NAME", fileNumber());
            update.execute();
        });
    } catch (const OperationError& e) {
        if (!consoleVariant())
            throw;
        // The section shows the failure and still ends normally.
        interaction().error(e.message());
    }
}

} // namespace corvelane
