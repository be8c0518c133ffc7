-- The module's stock table in the main archive: one row per parcel label of the logistics
-- company (ZELKOCARGO) with its inbound data, filled by the warehouse file import and read
-- by the Orbitransit export, which finds each carton's position and pallet through the label.
-- A label may be loaded more than once: there is no key on it.

CREATE TABLE CORVELANE_MAGAZZINO (
    DOC_ENTRATA INTEGER,
    DATA DATE,
    CMR_REF_FILE_1 VARCHAR(10),
    CMR_REF_FILE_2 VARCHAR(10),
    CMR_REF_FILE_3 VARCHAR(10),
    TRUCK_REF_1 VARCHAR(10),
    TRUCK_REF_2 VARCHAR(10),
    TRUCK_REF_3 VARCHAR(10),
    SERVICE VARCHAR(2),
    CMR_NR_PLT INTEGER,
    CMR_NR_CRT INTEGER,
    VERIFIED_CRT INTEGER,
    REF_POSITION INTEGER,
    PALLET VARCHAR(15),
    BARCODE_ORSETA VARCHAR(15),
    REF_ORDER VARCHAR(10),
    BARCODE_10 VARCHAR(10),
    ZELKOCARGO VARCHAR(10) NOT NULL,
    MODEL_COLOR VARCHAR(64),
    ASSORTMENT VARCHAR(64),
    GOODS_VALUE NUMERIC(15,2),
    CARRIER VARCHAR(20),
    VOLUME NUMERIC(15,3),
    QTY NUMERIC(15,3),
    WEIGHT NUMERIC(15,3),
    ARRIVAL VARCHAR(1),
    SENDERCLI VARCHAR(10),
    SENDERFOR VARCHAR(10),
    PROD_TYPE VARCHAR(10)
);

CREATE INDEX IDX_CORVELANE_MAGAZZINO_ZELKO ON CORVELANE_MAGAZZINO (ZELKOCARGO);
