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
