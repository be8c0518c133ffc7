-- The dispenser archive (path in the host warehouse database's TABX key ArchivioDispenser).
-- It belongs to the host installation; a fixture for tests and the demo installation.

CREATE TABLE TABX (
    CODICE INTEGER NOT NULL,
    NOME VARCHAR(64),
    TESTO VARCHAR(1024),
    UTENTE INTEGER,
    CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);
