-- Look-ups of the shipment file acquisition: a file's shipment numbers, extra order
-- references and delivery notes against the files acquired before, and the rows of one
-- pre-load session.

CREATE INDEX IDX_CORVELANE_PROG_NR ON CORVELANE (PROG_NR);

CREATE INDEX IDX_CORVELANE_EXTRA_REF_ORD ON CORVELANE (EXTRA_REF_ORD);

CREATE INDEX IDX_CORVELANE_COLLI_ALBARAN ON CORVELANE_COLLI (ALBARAN);

CREATE INDEX IDX_CORVELANE_PRELOAD_SESSIONE ON CORVELANE_PRELOAD (IDSESSIONE_PRELOAD);
