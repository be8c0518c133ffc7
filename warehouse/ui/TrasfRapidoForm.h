#pragma once

#include "warehouse/TrasfRapido.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvelane {

class Interaction;
class QtInteraction;
class TDataModuleCorvelane;

// "Trasferimento rapido": the warehouse steps of one shipment file, in the order an operator
// runs them, each button with its parameters beside it, the summary memo and progress bar on
// the right. The screen lays out the controls and applies their rules; QuickTransferConsole
// does the work. Opened modally by the import console with its last File Number.
class TTrasfRapidoForm : public QDialog {
    Q_OBJECT
public:
    TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber, QWidget* parent = nullptr);
    // The console talks to the user through `ui` (tests answer for the user this way).
    TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber, Interaction& ui,
                     QWidget* parent = nullptr);
    ~TTrasfRapidoForm() override;

    QuickTransferConsole& console() { return *m_console; }
    const QuickTransferOpening& opening() const { return m_opening; }
    // The console's parameters as the controls hold them.
    QuickTransferKeys keys() const;
    QString fileNumber() const;
    // The document and order dates; none when the field is empty.
    QDate dataDoc() const;
    QDate dataOrd() const;

    // Closing stores the keys.
    void done(int result) override;

private:
    TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber, Interaction* ui,
                     QWidget* parent);

    QPushButton* button(const QString& name, const QString& caption);
    // A small button named after a field that only moves the focus to it.
    QPushButton* focusButton(const QString& name, const QString& caption, QWidget* field);
    QPushButton* helpButton(const QString& name, void (QuickTransferConsole::*help)());
    QLineEdit* edit(const QString& name, int maxLength = 0);
    QDateEdit* dateEdit(const QString& name);
    QCheckBox* check(const QString& name, const QString& caption);
    QGroupBox* radioGroup(const QString& name, const QString& title, const QStringList& items,
                          QButtonGroup*& group);
    QWidget* buildOperations();
    void apply(const QuickTransferOpening& opening);
    // "Corvelane File Num.": the file-number picker.
    void pickFileNumber();
    void packingListMassivo();
    // "Import ordini" and "Picking virtuale" with their rows' parameters.
    void importOrdini();
    void pickingVirtuale();
    // "Import prodotti collo" and "Crea doc. in. + In. colli".
    void importProdottiCollo();
    void creaDocIn();
    // "Posiziona pallet", "Conferma ordini", "Collega ord. a lista prel." and the hidden
    // "Uscita massiva alla data ord.".
    void connectDispatchRows();

    std::unique_ptr<QtInteraction> m_ownInteraction;
    Interaction* m_ui = nullptr;
    std::unique_ptr<QuickTransferConsole> m_console;
    QuickTransferOpening m_opening;
    TDataModuleCorvelane& m_dataModule;
    bool m_closed = false;

    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_fileNumber = nullptr;
    QLineEdit* m_codiceDocCampione = nullptr;
    QLineEdit* m_palletIngresso = nullptr;
    QLineEdit* m_arrivoMerceMan = nullptr;
    QDateEdit* m_dataDoc = nullptr;
    QLineEdit* m_numeroDoc = nullptr;
    QLineEdit* m_refTruckMan = nullptr;
    QLineEdit* m_ubicazionePallet = nullptr;
    QDateEdit* m_dataOrd = nullptr;
    QLineEdit* m_numDoc = nullptr;
    QCheckBox* m_numDocAutomatico = nullptr;
    QCheckBox* m_dataDocAutomatica = nullptr;
    QCheckBox* m_dataOrdAutomatica = nullptr;
    QCheckBox* m_generaUscita = nullptr;
    QButtonGroup* m_modoGenCartone = nullptr;
    QButtonGroup* m_riferimentoDoc = nullptr;
    QButtonGroup* m_assDataSped = nullptr;
    QGroupBox* m_assDataSpedBox = nullptr;
    QPushButton* m_numeroDocButton = nullptr;
    QPushButton* m_dataDocButton = nullptr;
    QPushButton* m_dataOrdButton = nullptr;
    QPushButton* m_qualificaExit = nullptr;
    QPushButton* m_arrivoMerceManButton = nullptr;
    QPushButton* m_unionePdf = nullptr;
    QPushButton* m_packingListMassivo = nullptr;
    QLabel* m_avvisoCreaDocIn = nullptr;
};

} // namespace corvelane
