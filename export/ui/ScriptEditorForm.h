#pragma once

#include "export/ScriptLayout.h"

#include <QDialog>

class QComboBox;
class QTableView;
class QTableWidget;

namespace corvelane {

class Interaction;
class TracciatoTableModel;

namespace fb {
class Attachment;
}

// "Wizard composizione file .conf per la conversione": the guided composition of the script
// of an origin file. The user picks a table of the main archive ("Tabella"); each of its
// columns becomes a layout row that takes its value from an origin column, a constant or
// nothing. "Ok" writes the composed script in place of the script file and closes; a layout
// the script cannot express is refused with a warning and the window stays open, as it does
// when the file cannot be written (the old script stays as it was). "Cancel" writes nothing.
class TScriptEditorForm : public QDialog {
    Q_OBJECT
public:
    // `origin` is the file whose first line names the origin columns (their texts when
    // `namesInFirstLine`), `script` the file "Ok" writes. Messages go through `ui`.
    TScriptEditorForm(Interaction& ui, fb::Attachment& archive, QString origin, bool namesInFirstLine,
                      QString script, QWidget* parent = nullptr);
    ~TScriptEditorForm() override;

    // Reads the tables of the archive and the origin's columns; false (the reason shown) when
    // either cannot be read and the window is not to be shown.
    bool load();

    TScriptLayout& layout() { return m_layout; }
    // Chooses a table as the "Tabella" list does.
    void chooseTable(const QString& table);

private:
    void tableChosen(int index);
    void confirm();

    Interaction& m_ui;
    fb::Attachment& m_archive;
    QString m_originPath;
    bool m_namesInFirstLine;
    QString m_scriptPath;
    TScriptLayout m_layout;

    QComboBox* m_tables;
    QTableView* m_grid;
    TracciatoTableModel* m_model;
    QTableWidget* m_columns;
};

} // namespace corvelane
