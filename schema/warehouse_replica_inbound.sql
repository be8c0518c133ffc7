-- The host warehouse database, continued: what the inbound documents from Replica write
-- besides the parcel entry's tables (declared there): the suppliers and consignees an inbound
-- document comes from, and the columns of the entry document and parcel it fills.

-- The depositor's suppliers, by code.
CREATE TABLE FORNITORI (
    CODICEDEPOSITANTE VARCHAR(20) NOT NULL,
    CODICE VARCHAR(20) NOT NULL,
    RAGIONESOCIALE VARCHAR(64),
    CONSTRAINT PK_FORNITORI PRIMARY KEY (CODICEDEPOSITANTE, CODICE)
);

-- The depositor's consignees; a consignee goods come back from is coded with the carton sign
-- and the next CODICECLIENTIDESCOUNTER value.
CREATE TABLE CLIENTIDES (
    CODICEDEP VARCHAR(20) NOT NULL,
    CODICE VARCHAR(20) NOT NULL,
    RAGSOC VARCHAR(64),
    CONSTRAINT PK_CLIENTIDES PRIMARY KEY (CODICEDEP, CODICE)
);

CREATE GENERATOR CODICECLIENTIDESCOUNTER;

CREATE TABLE INDOC (
    ID INTEGER NOT NULL,
    SOSPESO SMALLINT,
    DATAORDINEPROVENIENZA DATE,
    NUMEROORDINEPROVENIENZA VARCHAR(30),
    REF_TRUCK1 VARCHAR(20),
    CONSTRAINT PK_INDOC PRIMARY KEY (ID)
);

CREATE TABLE DETTCOLL (
    CODICECOLLO INTEGER NOT NULL,
    STAMPATAETICHETTA SMALLINT,
    SCOMPOSTO SMALLINT,
    CONSTRAINT PK_DETTCOLL PRIMARY KEY (CODICECOLLO)
);
