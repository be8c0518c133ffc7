#pragma once

#include "replica/ImportDaReplica.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QGroupBox;

namespace corvelane {

class GridRowSource;
class Interaction;
class QMXGridModel;
class TDataModuleCorvelane;
class TQMXGrid;

// "Import da Replica": the filters, the preview grid (a persisted grid, situation 4) and the
// buttons over an ImportDaReplica that is already built and connected. The screen only reads
// its controls into the filters and shows what the operations give back. "Import" closes it
// with OK once the file is written.
class TImportDaReplicaForm : public QDialog {
    Q_OBJECT
public:
    TImportDaReplicaForm(ImportDaReplica& replica, TDataModuleCorvelane& dataModule, Interaction& ui,
                         QWidget* parent = nullptr);
    ~TImportDaReplicaForm() override;

    // The filters as the controls hold them.
    ReplicaFilters filters() const;
    ReplicaReturnMode returnMode() const;
    QMXGridModel& grid() const { return *m_grid; }

    // The buttons and the grid's actions.
    void anteprima();
    void assegnaFileNumber();
    void importa();
    void doppioClick(int row);
    void reimpostaAspettoBase();

    // The input box of "Assegna FileNumber"; tests answer it.
    void setFileNumberInput(ImportDaReplica::FileNumberInput input) { m_input = std::move(input); }

protected:
    void done(int result) override;

private:
    void showPreview();
    void setFilters(const ReplicaFilters& filters);

    ImportDaReplica& m_replica;
    Interaction& m_ui;
    std::unique_ptr<QMXGridModel> m_grid;
    std::unique_ptr<GridRowSource> m_source;
    TQMXGrid* m_view = nullptr;
    ImportDaReplica::FileNumberInput m_input;

    QLineEdit* m_numeroFile = nullptr;
    QLineEdit* m_dataInizio = nullptr;
    QLineEdit* m_dataFine = nullptr;
    QLineEdit* m_numeroBolla = nullptr;
    QLineEdit* m_deliveryAddress = nullptr;
    QLineEdit* m_shipmentNr = nullptr;
    QLineEdit* m_numLista = nullptr;
    QLineEdit* m_raggruppamento = nullptr;
    QButtonGroup* m_readFlag = nullptr;
    QButtonGroup* m_doubleClick = nullptr;
    QButtonGroup* m_returnMode = nullptr;
    QGroupBox* m_returnModeBox = nullptr;
    QPlainTextEdit* m_inclusioni = nullptr;
    QPlainTextEdit* m_esclusioni = nullptr;
    QLabel* m_totalRecords = nullptr;
    QLabel* m_totalShipments = nullptr;
};

} // namespace corvelane
