-- The host document database (the host product's, reached through the global parameter
-- ArchivioSol). A fixture for tests and the demo installation.

CREATE TABLE TABX (
    CODICE INTEGER NOT NULL,
    NOME VARCHAR(64),
    TESTO VARCHAR(1024),
    UTENTE INTEGER,
    CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);
