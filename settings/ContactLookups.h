#pragma once

#include <QString>

#include <vector>

namespace corvelane {

class TTabXForm;

// The CRM tables of the main archive the settings form chooses from.
enum class ContactTable {
    Lines,           // LINCON: CODICE, DESCRIZIONE
    Classifications, // CLASCON: DESCRIZIONE, DESCRIZIONE1
    Actions,         // AZCON: DESCRIZIONE, DESCRIZIONE1
};

// One entry of a list: what is shown and what is kept beside it (the line's code, or the
// class's or action's DESCRIZIONE1).
struct ContactEntry {
    QString shown;
    QString kept;
};

class ContactLookups {
public:
    explicit ContactLookups(TTabXForm& context) : m_context(context) {}

    // The list of a table ordered by DESCRIZIONE, without the empty first item the form adds.
    // An unreadable table gives an empty list.
    std::vector<ContactEntry> list(ContactTable table);

    // "Ricerca classificazione" and "Ricerca azione": the rows with a CODICE whose DESCRIZIONE
    // or DESCRIZIONE1 contains the search text (upper case, apostrophes as "´"), ordered by
    // DESCRIZIONE, DESCRIZIONE1. Raises fb::Error.
    std::vector<ContactEntry> search(ContactTable table, const QString& text);

    // The search text as the query compares it.
    static QString searchText(const QString& typed);

private:
    TTabXForm& m_context;
};

} // namespace corvelane
