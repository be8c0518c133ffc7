#pragma once

#include "warehouse/TrasfDepotrixParams.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corvelane {

class Interaction;
class QtInteraction;
class TDataModuleCorvelane;

// "Configurazione trasferimento rapido automatico": the parameters of the automatic quick
// transfer (TrasfDepotrixParams_* keys). "Ok" validates by work type (the first broken rule is
// a warning and the form stays open), then stores every key; "Cancel" stores nothing.
class TTrasfDepotrixParamsForm : public QDialog {
    Q_OBJECT
public:
    explicit TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
    // Messages go through `ui` (tests answer for the user this way).
    TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, Interaction& ui, QWidget* parent = nullptr);
    ~TTrasfDepotrixParamsForm() override;

    TransferParameters parameters() const;
    void setParameters(const TransferParameters& parameters);

    // "Ok".
    void confirm();

private:
    TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, Interaction* ui, QWidget* parent);
    QComboBox* combo(const QString& name, const QStringList& items);

    TDataModuleCorvelane& m_dataModule;
    std::unique_ptr<QtInteraction> m_ownInteraction;
    Interaction* m_ui = nullptr;

    QCheckBox* m_ingresso = nullptr;
    QComboBox* m_importProdotti = nullptr;
    QLineEdit* m_codDocCampione = nullptr;
    QLineEdit* m_palletIngresso = nullptr;
    QLineEdit* m_ubicazionePallet = nullptr;
    QComboBox* m_tipoDataIngresso = nullptr;
    QCheckBox* m_qualificazione = nullptr;
    QComboBox* m_tipoDataOrdine = nullptr;
    QComboBox* m_tipoCodCartone = nullptr;
    QComboBox* m_tipoRifDocConf = nullptr;
    QCheckBox* m_packing = nullptr;
    QCheckBox* m_lisPrel = nullptr;
    QComboBox* m_uscitaColli = nullptr;
    QComboBox* m_tipoDataSpediz = nullptr;
};

// Opens the transfer parameters form modally for the user of `dataModule`; true when it was
// closed with "Ok" (and the keys stored).
bool openTransferParameters(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);

} // namespace corvelane
