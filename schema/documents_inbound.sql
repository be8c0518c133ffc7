-- The transport references and counts of an inbound document header that the warehouse file
-- import copies into the stock table: CMR and truck references, pallets and cartons declared,
-- the truck's plate.
CREATE TABLE DOCSOL (
    CODICE INTEGER NOT NULL,
    CMR_REF_FILE_1 VARCHAR(20),
    CMR_REF_FILE_2 VARCHAR(20),
    CMR_REF_FILE_3 VARCHAR(20),
    REF_TRUCK1 VARCHAR(20),
    REF_TRUCK2 VARCHAR(20),
    REF_TRUCK3 VARCHAR(20),
    TOTALEPALLET INTEGER,
    NUMEROCARTONI INTEGER,
    TARGACAMION VARCHAR(20),
    CONSTRAINT PK_DOCSOL PRIMARY KEY (CODICE)
);
