#pragma once

#include "platform/db/Attachment.h"

#include <QDialog>

#include <memory>
#include <optional>

class QTimer;

namespace corvelane {

class FirebirdGridSource;
class Interaction;
class QMXGridModel;
class TQMXGrid;
class TTabXForm;

// "Ottieni da Depotrix": the inbound documents of the host document database above, the
// parcels of the selected document's inbound entry below (followed 400 ms after the selection
// settles), and "OK", which writes the document's warehouse file where the user says.
class DocSol : public QDialog {
    Q_OBJECT
public:
    DocSol(TTabXForm& context, Interaction& ui, QWidget* parent = nullptr);
    ~DocSol() override;

    // The file written by "OK".
    QString writtenPath() const { return m_written; }

    QMXGridModel& documentsGrid() const { return *m_documents; }
    QMXGridModel& parcelsGrid() const { return *m_parcels; }
    TQMXGrid& documentsView() const { return *m_documentsView; }
    // The delay between a change of selection and the lower grid following it.
    QTimer* delay() const { return m_delay; }

    // The CODICE of the selected document.
    std::optional<qint64> selectedDocument() const;
    // The lower grid now, for the selected document.
    void showParcels();
    // "OK".
    void confirm();

protected:
    void done(int result) override;

private:
    TTabXForm& m_context;
    Interaction& m_ui;
    fb::Attachment m_warehouse;
    fb::Attachment m_documentsDb;
    std::unique_ptr<FirebirdGridSource> m_documentsSource;
    std::unique_ptr<FirebirdGridSource> m_parcelsSource;
    std::unique_ptr<QMXGridModel> m_documents;
    std::unique_ptr<QMXGridModel> m_parcels;
    TQMXGrid* m_documentsView = nullptr;
    TQMXGrid* m_parcelsView = nullptr;
    QTimer* m_delay = nullptr;
    std::optional<qint64> m_shownDocument;
    QString m_written;
};

} // namespace corvelane
