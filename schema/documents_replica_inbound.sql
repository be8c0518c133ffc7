-- The host document database, continued: the columns of an inbound document header that the
-- inbound documents from Replica fill besides those declared earlier.
CREATE TABLE DOCSOL (
    CODICE INTEGER NOT NULL,
    SOSPESO SMALLINT,
    STAMPATO SMALLINT,
    DATAORDINEPROVENIENZA DATE,
    NUMEROORDINEPROVENIENZA VARCHAR(30),
    CONSTRAINT PK_DOCSOL PRIMARY KEY (CODICE)
);
