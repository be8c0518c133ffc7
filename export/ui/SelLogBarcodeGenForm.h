#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace corvelane {

class FirebirdGridSource;
class Interaction;
class QMXGridModel;
class TQMXGrid;
class TTabXForm;

// "Selezione log generazione barcode": the history of barcode assignments in a read-only grid
// whose layout each user shapes and finds again (situation 3 of the module's layouts); OK
// hands back the ID of the selected row. Database errors propagate from the constructor.
class TSelLogBarcodeGenForm : public QDialog {
    Q_OBJECT
public:
    TSelLogBarcodeGenForm(TTabXForm& context, Interaction& ui, QWidget* parent = nullptr);
    ~TSelLogBarcodeGenForm() override;

    QMXGridModel& grid() const { return *m_grid; }
    TQMXGrid& view() const { return *m_view; }
    void selectRow(int row);
    // The ID of the selected row (after OK, of the row chosen); none when no row is selected.
    std::optional<qint64> selectedId() const;

    void done(int result) override;

private:
    std::optional<qint64> currentId() const;

    std::unique_ptr<FirebirdGridSource> m_source;
    std::unique_ptr<QMXGridModel> m_grid;
    TQMXGrid* m_view;
    std::optional<qint64> m_chosen;
};

} // namespace corvelane
