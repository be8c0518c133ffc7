#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QString>

namespace corvelane {

// "Posiziona pallet": the entry pallet, named by its label, is put on a storage position.
// The pallet must be the depositor's, entered and not gone out; the position must exist, be
// active, suit the pallet (set-aside parcels only on set-aside positions and back) and have
// room. The pallet gets the position (and "MONO" or "MULTI" when it has no reference type
// yet) and a "POS" movement records it, in one commit. No memo, no progress bar.
class TPosizionaPallet : public WarehouseOperation {
public:
    struct Request {
        QString palletLabel; // SEGNAPALLET
        QString location;    // a position code, or a 12-character position label
        bool checkSamePosition = true;
    };

    TPosizionaPallet(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    // Run before Verifica. A 12-character label becomes the position code: characters 5-7,
    // the floor, characters 8-9. The floor is the label's 11th character; when neither the
    // 11th nor the 12th is a digit the label carries no floor and the user is asked for it
    // (one character). False when the user cancels: the button ends silently.
    bool NormalizzaUbicazione();

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    // The location after NormalizzaUbicazione.
    const QString& location() const { return m_request.location; }
    // Found by Verifica.
    qint64 palletCode() const { return m_palletCode; }
    const QString& referenceType() const { return m_referenceType; }

    // The position code of a 12-character label with the given floor.
    static QString positionCode(const QString& label, QChar floor);

    // The pallet with its parcels still on it (COLLI_PRES), the set-aside ones (COLLI_APP) and
    // its distinct products (TOT_PRODOTTI). :SEGNAPALLET.
    static QString palletSql();
    // The position with the entered pallets standing on it (TOT_PALLET). :POSIZIONE.
    static QString positionSql();
    static QString updatePalletSql(bool referenceType);
    static QString movementSql();

private:
    Request m_request;
    qint64 m_palletCode = 0;
    QString m_referenceType; // empty: left as it is
};

} // namespace corvelane
