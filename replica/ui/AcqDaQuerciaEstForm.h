#pragma once

#include "replica/QuerciaExport.h"

#include <QDialog>

class QButtonGroup;
class QTableWidget;

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// "Acquisizione da Quercia esterno": the options, the preview of the export identifiers and
// "Esporta" over a QuerciaExport. The preview is filled when the form opens and by
// "Anteprima" only: changing the option alone leaves it as it is. "Esporta" closes the form
// with OK once the file is written; writtenFile() then names it.
class TAcqDaQuerciaEstForm : public QDialog {
    Q_OBJECT
public:
    TAcqDaQuerciaEstForm(TDataModuleCorvelane& dataModule, Interaction& ui, QWidget* parent = nullptr);
    ~TAcqDaQuerciaEstForm() override;

    QuerciaView view() const;
    void setView(QuerciaView view);
    // The buttons. A preview the database refuses shows its error and leaves the grid empty.
    bool anteprima();
    QuerciaExportResult esporta();

    QTableWidget& grid() const { return *m_grid; }
    const QuerciaExport& quercia() const { return m_quercia; }
    const QString& writtenFile() const { return m_writtenFile; }

private:
    void showPreview();

    Interaction& m_ui;
    QuerciaExport m_quercia;
    QButtonGroup* m_options = nullptr;
    QTableWidget* m_grid = nullptr;
    QString m_writtenFile;
};

} // namespace corvelane
