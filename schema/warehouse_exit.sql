-- Exit qualification: the depositor's pallet threshold. A shipment whose quantity reaches it
-- leaves on a pallet; 0 or none means no shipment does.
CREATE TABLE CLIENTIDEP (
    CODICE VARCHAR(20) NOT NULL,
    SOGLIAPALLET INTEGER
);
