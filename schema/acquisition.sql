-- Look-ups of the shipment file acquisition: a file's shipment numbers, extra order
-- references and delivery notes against the files acquired before, and the rows of one
-- pre-load session.

CREATE INDEX IDX_CORVELANE_PROG_NR ON CORVELANE (PROG_NR);

CREATE INDEX IDX_CORVELANE_EXTRA_REF_ORD ON CORVELANE (EXTRA_REF_ORD);

CREATE INDEX IDX_CORVELANE_COLLI_ALBARAN ON CORVELANE_COLLI (ALBARAN);

CREATE INDEX IDX_CORVELANE_PRELOAD_SESSIONE ON CORVELANE_PRELOAD (IDSESSIONE_PRELOAD);

-- The deletion of an acquired file reaches each shipment's snapshots and asks, per client,
-- whether another file's shipment still uses it: without these each of those look-ups reads
-- the whole table, and cancelling a file costs the square of its size.
CREATE INDEX IDX_CORVELANE_ORIG_ID ON CORVELANE_ORIG (ID);

CREATE INDEX IDX_CORVELANE_COLLI_ORIG_PRAT ON CORVELANE_COLLI_ORIG (ID_PRATICA);

CREATE INDEX IDX_CORVELANE_CODICECLIENTE ON CORVELANE (CODICECLIENTE);
