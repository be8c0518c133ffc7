-- Postal code to province in the dispenser archive: the shipment file acquisition checks
-- and completes consignee provinces against it.

CREATE TABLE CAP_PROVINCE (
    CAP VARCHAR(10) NOT NULL,
    PROVINCIA VARCHAR(2)
);

CREATE INDEX IDX_DISP_CAP_PROVINCE_CAP ON CAP_PROVINCE (CAP);
