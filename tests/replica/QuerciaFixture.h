#pragma once

#include "frame/Formats.h"
#include "host/demo/DemoInstallation.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QString>
#include <QStringList>

namespace corvelane::test {

// The demo installation with the Quercia depot's delivery notes of the tests:
//   "Q/1" (not processed): note 101 for consignee C1 without invoice holder (a ";" in the
//     name, a house number, a taxable amount), item A1 in sizes 38 (two lines) and 39 (a
//     decimal quantity), and a line without article; note 102 for C2, invoiced to H1,
//     item B2 in size M and a line without size; NOTE1 empty and NOTE2 "abc" on the first,
//     a lone LF in NOTE1 on the second; the description of A1 holds a CR LF.
//   "Q2" (STATUS_ELAB 0) and "Q3" (processed): note 103, one line.
inline void addQuerciaNotes(const QString& mainArchive) {
    const char* statements[] = {
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, NUMEROCIVICO, CAP, CITTA, PROVINCIA, CODICEPAESE, "
        "TELEFONO1, EMAIL) VALUES ('C1', 'Rossi; Figli', 'Via Roma  ', '12', '20121', 'Milano', 'MI', 'IT', "
        "'02123', 'a@b.it')",
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CODICEPAESE) "
        "VALUES ('C2', 'Verdi Srl', 'Corso Italia 5', '47121', 'Forlì', 'FC', 'IT')",
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('H1', 'Holding SpA')",
        "INSERT INTO ANAMAG (CODICE, ESTENSIONE, CLASSIFICAZIONE3, CLASSIFICAZIONE4, DESCRIZIONE1, CODICE2) "
        "VALUES ('A1', '38', 'STY1', 'NERO', 'Scarpa' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'uomo', "
        "'BC381')",
        "INSERT INTO ANAMAG (CODICE, ESTENSIONE, CLASSIFICAZIONE3, CLASSIFICAZIONE4, DESCRIZIONE1, CODICE2) "
        "VALUES ('A1', '39', 'STY1', 'NERO', 'Scarpa' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'uomo', "
        "'BC391')",
        "INSERT INTO ANAMAG (CODICE, ESTENSIONE, CLASSIFICAZIONE3, CLASSIFICAZIONE4, DESCRIZIONE1, CODICE2) "
        "VALUES ('B2', 'M', 'STY2', 'BLU', 'Borsa', 'BCM')",
        "INSERT INTO DDT (ID, CODICECLIENTE, CODICEINTESTATARIOFATT, TOTALEIMPONIBILE, NDOCUMENTO, "
        "DATADOCUMENTO) VALUES (101, 'C1', NULL, 150.50, 7, '2024-03-05')",
        "INSERT INTO DDT (ID, CODICECLIENTE, CODICEINTESTATARIOFATT, TOTALEIMPONIBILE, NDOCUMENTO, "
        "DATADOCUMENTO) VALUES (102, 'C2', 'H1', 0, 8, '2024-03-06')",
        "INSERT INTO DDT (ID, CODICECLIENTE, NDOCUMENTO, DATADOCUMENTO) VALUES (103, 'C2', 9, '2024-03-07')",
        "INSERT INTO RIGHEDDT VALUES (101, 'A1', '38', 2)",
        "INSERT INTO RIGHEDDT VALUES (101, 'A1', '39', 1.5)",
        "INSERT INTO RIGHEDDT VALUES (101, NULL, NULL, 4)",
        "INSERT INTO RIGHEDDT VALUES (101, 'A1', '38', 1)",
        "INSERT INTO RIGHEDDT VALUES (102, 'B2', 'M', 2)",
        "INSERT INTO RIGHEDDT VALUES (102, 'A1', NULL, 1)",
        "INSERT INTO RIGHEDDT VALUES (103, 'B2', 'M', 5)",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "VALORECONTRASSEGNO, VALUTACONTRASSEGNO, NOTE1, NOTE2, RIF_ORD_DEST) "
        "VALUES (1, 101, 'Q/1', '2024-03-10', 'DEP', 25.50, 'EUR', '', 'abc', 'R1')",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, NOTE1, "
        "NOTE2, RIF_ORD_DEST) VALUES (2, 102, 'Q/1', '2024-03-10', 'DEP', 'Piano' || ASCII_CHAR(10) || '2', "
        "'citofono', 'R2')",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "STATUS_ELAB) VALUES (3, 103, 'Q2', '2024-03-11', 'DEP', 0)",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "STATUS_ELAB) VALUES (4, 103, 'Q3', '2024-03-12', 'DEP', 1)",
    };
    for (const char* statement : statements)
        execute(mainArchive, QString::fromUtf8(statement));
}

struct QuerciaFixture : ConsoleFixture {
    // Values are written in the formats the entry points set.
    QuerciaFixture() {
        Formats::applyModuleFormats();
        addQuerciaNotes(installation.mainArchive());
    }

    QString folder() const { return DemoInstallation(installation.home()).querciaFolder(); }
    void sql(const QString& statement) const { execute(installation.mainArchive(), statement); }
    QStringList statuses() const {
        return rows(
            installation.mainArchive(),
            QStringLiteral("SELECT ID, IDENTIFICATIVO_EXPORT, STATUS_ELAB FROM DATI_SPEDIZ ORDER BY ID"));
    }
};

} // namespace corvelane::test
