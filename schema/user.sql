-- The host application's user database ("user/user.fdb" in the installation folder).
-- It belongs to the host: the module reads users and their per-company parameters and
-- writes window handles into the window registry. Kept here as a fixture for tests and
-- the demo installation.

CREATE TABLE UTENTI (
    CODICE INTEGER NOT NULL,
    NOMEUTENTE VARCHAR(64),
    PWDUTENTE VARCHAR(64),
    DITTA VARCHAR(128),
    CONSTRAINT PK_UTENTI PRIMARY KEY (CODICE)
);

CREATE TABLE TABSOFTDES (
    UTENTE INTEGER NOT NULL,
    INTESTAZIONE VARCHAR(128) NOT NULL,
    PARAMETRO VARCHAR(64) NOT NULL,
    VALORE VARCHAR(1024),
    PROGRESSIVO INTEGER
);

CREATE INDEX IDX_TABSOFTDES ON TABSOFTDES (UTENTE, PARAMETRO);

-- The window registry: one row per opening of a screen.
CREATE TABLE TESSIVARFUNZ (
    IDFINESTRA INTEGER NOT NULL,
    UTENTE INTEGER,
    FUNZIONE VARCHAR(64),
    DATAORA TIMESTAMP,
    HANDLEFINESTRA VARCHAR(32),
    CONSTRAINT PK_TESSIVARFUNZ PRIMARY KEY (IDFINESTRA)
);

CREATE GENERATOR IDFINESTRACOUNTER;
