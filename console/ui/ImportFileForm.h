#pragma once

#include "frame/FileNumberQuery.h"
#include "frame/ui/CorvelaneForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace corvelane {

class ConsoleWiring;
class FilePallets;
class ImportConsole;
class Interaction;
class QtInteraction;

// The import console: the hub from which shipment files are acquired and the warehouse,
// Replica and export operations are reached. The screen only lays out the controls and
// mirrors the state of its ImportConsole, which does the work.
class TImportFileForm : public CorvelaneForm {
    Q_OBJECT
public:
    // The console talks to the user through message boxes, its summary memo and its
    // progress bar. `wiring` builds the acquisitions behind "Acquisisci" (read only while
    // the form is built).
    TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring, QWidget* parent = nullptr);
    // The console talks to the user through `ui` (tests answer for the user this way).
    TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring, Interaction& ui,
                    QWidget* parent = nullptr);
    ~TImportFileForm() override;

    ImportConsole& console() const { return *m_console; }
    Interaction& interaction() const { return *m_ui; }

    // How the dialogs opened from the console are run: modally, unless a test says otherwise.
    void setDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }

protected:
    void beforeClose() override;

private:
    TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring, Interaction* ui,
                    QWidget* parent);

    QWidget* buildImportPage();
    QWidget* buildHelpPage();
    QLayout* buildCorvelaneSection(QWidget* page);
    QLayout* buildLargeButtons(QWidget* page);
    QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
    QLineEdit* fileNumberField(const QString& name, QWidget* parent);
    QCheckBox* optionBox(const QString& name, const QString& caption, QWidget* parent);
    void bindConsole();
    // "?" of the Corvelane section: the shipment file's fields on the Help page.
    void showFileFormat();
    void openExport();
    void assignBarcodes();
    // The section "Magazzino": the warehouse file, its layout and the file of a document.
    void chooseStockFile();
    void showStockFileFormat();
    void openDocumentSelection();
    void qualifyExit(QLineEdit* field);
    void provisionalValuation(QLineEdit* field);
    void pickFileNumber(QLineEdit* field, FileNumberMode mode);
    // "Annulla acquisiz.": cancels the acquisition of the File Number in `field`.
    void cancelAcquisition(QLineEdit* field);
    // "Acquisisci" of "Import prodotti collo su depotrix".
    void importProducts(QLineEdit* field, bool force);
    // "Trasf. rapido in griglia": the quick transfer console on the last File Number.
    void openQuickTransfer();
    // "Acq. da deposito est.": the external depot screen, modal.
    void openDepotAcquisition();
    // "Acq. da Quercia est.": the Quercia export, modal; its file goes to the file field.
    void openQuerciaExport();
    // "Import da Replica": the Import from Replica, modal, then its file in the console.
    void openReplicaImport();
    // "Import entrate Replica": the receipts staged from Replica, then their review, modal.
    void importInboundDocuments();

    std::unique_ptr<QtInteraction> m_ownInteraction;
    Interaction* m_ui = nullptr;
    std::unique_ptr<ImportConsole> m_console;
    std::function<int(QDialog&)> m_runDialog;
    std::unique_ptr<FilePallets> m_pallets;

    QTabWidget* m_pages = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
    QPlainTextEdit* m_helpMemo = nullptr;
    QLineEdit* m_fileField = nullptr;
    QLineEdit* m_stockFileField = nullptr;
    QRadioButton* m_csv = nullptr;
    QRadioButton* m_excel = nullptr;
    QCheckBox* m_options[4] = {};
};

} // namespace corvelane
