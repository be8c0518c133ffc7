#pragma once

#include "frame/FileNumberQuery.h"

#include <QDialog>

#include <optional>

class QTableWidget;

namespace corvelane {

class TTabXForm;

// "Selezione file CorveLane": the acquired File Numbers a section may work on, with their
// dates, read from the main archive in the host context's transaction (restarted first, so
// that the list is current). The caller copies the chosen File Number into its field.
class FileNumberPicker : public QDialog {
    Q_OBJECT
public:
    // Database errors propagate from the constructor.
    FileNumberPicker(TTabXForm& context, FileNumberMode mode,
                     const QString& nameColumn = QLatin1String(FileNumberQuery::kDefaultNameColumn),
                     QWidget* parent = nullptr);

    int rowCount() const;
    void selectRow(int row);
    // The File Number of the selected row; none when no row is selected.
    std::optional<QString> selectedFileNumber() const;

private:
    QTableWidget* m_grid;
};

} // namespace corvelane
