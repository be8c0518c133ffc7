-- Carton barcodes: the history of the barcode ranges handed out to cartons, one row per
-- assignment, from which the carton export takes its default range.
CREATE TABLE LOG_GEN_BARCODE (
    ID INTEGER NOT NULL,
    DATA_ORA TIMESTAMP,
    OPERATORE INTEGER, -- user number
    BARCODE_INIZIO VARCHAR(30),
    BARCODE_FINE VARCHAR(30),
    CONSTRAINT PK_LOG_GEN_BARCODE PRIMARY KEY (ID)
);

CREATE GENERATOR ID_LOG_GEN_BARCODE_COUNTER;

-- The export selects and counts cartons by a range of barcodes.
CREATE INDEX IDX_CORVELANE_COLLI_BARCODE ON CORVELANE_COLLI (CODICE10_ORSETA);
