#pragma once

#include "settings/ContactLookups.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace corvelane {

class Interaction;

// "Ricerca classificazione" and "Ricerca azione": a search field, the rows of CLASCON or AZCON
// that match it, "&Ritorna" (accepts when there is a row) and "&Chiudi". The rows are read at
// opening and again 400 ms after the last change of the field; Enter in the field returns.
class ContactSearchDialog : public QDialog {
    Q_OBJECT
public:
    ContactSearchDialog(ContactLookups& lookups, ContactTable table, Interaction& ui,
                        QWidget* parent = nullptr);

    // The DESCRIZIONE of the current row, once accepted.
    QString chosen() const { return m_chosen; }
    // Reads the rows for the field's text now.
    void refresh();
    QTimer* delay() const { return m_delay; }

private:
    void giveBack();

    ContactLookups& m_lookups;
    ContactTable m_table;
    Interaction& m_ui;
    QLineEdit* m_search;
    QTableWidget* m_grid;
    QPushButton* m_ritorna;
    QPushButton* m_chiudi;
    QTimer* m_delay;
    QString m_chosen;
};

} // namespace corvelane
