-- The ZelkoDesk archive (path in the global parameter ArchivioZelkoDesk). It belongs to the
-- ZelkoDesk product; a fixture for tests and the demo installation, with the two tables the
-- settings form looks values up in.

-- Delivery data types: the quick indicators of the CRM keep a row's ID.
CREATE TABLE DATIDICONSEGNA (
    ID INTEGER NOT NULL,
    VALOREDATOESPOSTO VARCHAR(64),
    VALOREDATOSALVATO VARCHAR(64),
    CONSTRAINT PK_DATIDICONSEGNA PRIMARY KEY (ID)
);

-- Collection types (cash, cash on delivery...), by CODICE.
CREATE TABLE TIPIINCASSO (
    CODICE VARCHAR(20) NOT NULL,
    DESCRIZIONE VARCHAR(64),
    CONSTRAINT PK_TIPIINCASSO PRIMARY KEY (CODICE)
);

-- The registry of subjects (customers, senders). The module reads senders of a principal by
-- name and by the code the client gave them, and the fixed sender of a depositor by CODICE.
CREATE TABLE SOGGETTI (
    CODICE VARCHAR(20) NOT NULL,
    CODICE_ESTERNO VARCHAR(20),
    RAGSOC VARCHAR(100),
    T_MITTENTE SMALLINT,
    CLIENTE_COLLEGATO VARCHAR(20),
    CONSTRAINT PK_SOGGETTI PRIMARY KEY (CODICE)
);

CREATE INDEX IDX_SOGGETTI_COLLEGATO_RAGSOC ON SOGGETTI (CLIENTE_COLLEGATO, RAGSOC);

CREATE INDEX IDX_SOGGETTI_COLLEGATO_ESTERNO ON SOGGETTI (CLIENTE_COLLEGATO, CODICE_ESTERNO);

-- The archive's own parameters; the module reads the global ones (UTENTE null or 0), such as
-- the address of the REST server that codes new subjects.
CREATE TABLE TABX (
    NOME VARCHAR(64),
    UTENTE INTEGER,
    TESTO VARCHAR(1024)
);

CREATE INDEX IDX_TABX_NOME ON TABX (NOME, UTENTE);
