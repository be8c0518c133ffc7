-- The cartons an external depot keeps for the client, as its stock reports list them, and
-- the numbers of the shipments they become.

CREATE TABLE STO_COLLI_VIRT (
    ID INTEGER NOT NULL,
    -- As wide as CORVELANE_COLLI.BARCODE_CLIENT, which it becomes: a longer serial is refused
    -- when the report is imported, not at every transfer afterwards.
    SERIALE VARCHAR(30),
    -- Wider than the carton code it becomes, so that the transfer can name the codes it
    -- cannot carry.
    PRODOTTOCOLLO VARCHAR(40),
    GIORNILOTTO VARCHAR(64),
    DATAENTRATA DATE,
    DATAACQDATAENTRATA DATE,
    -- "yyyymmdd" and the name of the file that recorded the entry (or the exit).
    RIFACQDATAENTRATA VARCHAR(300),
    DATAUSCITA DATE,
    DATAACQDATAUSCITA DATE,
    RIFACQDATAUSCITA VARCHAR(300),
    FLAG_ELABORATA_ENTRATA SMALLINT,
    FLAG_ELABORATA_USCITA SMALLINT,
    CONSTRAINT PK_STO_COLLI_VIRT PRIMARY KEY (ID)
);

CREATE INDEX IDX_STO_COLLI_VIRT_SERIALE ON STO_COLLI_VIRT (SERIALE);

CREATE GENERATOR IDSTO_COLLI_VIRTCOUNTER;
-- File numbers of the shipments made of depot entries, shipment numbers of depot exits.
CREATE GENERATOR SINCDEP_CORVELANE_NAME_COUNTER;
CREATE GENERATOR SINCDEP_PROG_NR_COUNTER;

-- A depot exit finds its carton by the client's barcode.
CREATE INDEX IDX_CORVELANE_COLLI_BARCODE_CLI ON CORVELANE_COLLI (BARCODE_CLIENT);
