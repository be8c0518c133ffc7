-- The host warehouse database (the host product's, reached through the global parameter
-- ArchivioLog). Only what the module reads and writes is declared; a fixture for tests and
-- the demo installation.

CREATE TABLE TABX (
    CODICE INTEGER NOT NULL,
    CODPROGETTO INTEGER,
    CODSITUAZIONE INTEGER,
    TIPO VARCHAR(10),
    NOME VARCHAR(64),
    NUMERO BIGINT,
    TESTO VARCHAR(1024),
    DATA DATE,
    MEMO BLOB SUB_TYPE TEXT,
    LIVELLO1 SMALLINT,
    LIVELLO2 SMALLINT,
    UTENTE INTEGER,
    CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);

CREATE GENERATOR CODICETABXCOUNTER;
