#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace corvelane {

// How a key's value is kept and shown.
enum class SettingKind {
    Text,  // the field's text
    Flag,  // "1" checked, "0" not; only exactly "1" reads as checked
    Index, // the selected item number of a radio group, as decimal text
    Memo,  // long text, in the MEMO column
    Code,  // the CODICE of the selected LINCON line; empty for the empty first item
};

// What helps the user fill a key in on the settings form.
enum class SettingEditor {
    Plain,
    LineList,         // "Linea": LINCON descriptions, codes kept beside them
    ClassList,        // "Classificazione": CLASCON descriptions, with the lookup
    ActionList,       // "Azione": AZCON descriptions, with the lookup
    ArchiveFile,      // a Firebird database chosen with an open dialog
    ConversionScript, // a conversion script; cancelling the dialog empties the field
    Folder,           // a folder picker
    Depositor,        // a CODICE of CLIENTIDEP in the Depotrix archive
    DeliveryData,     // an ID of DATIDICONSEGNA in the ZelkoDesk archive
    CollectionType,   // a CODICE of TIPIINCASSO in the ZelkoDesk archive
    ConnectionString, // a connection string: its password is shown and edited masked
    FieldList,        // the Replica field list; the built-in list when empty
    GuardedFlag,      // changed only after the user's password
};

// One key of the catalogue: where the form shows it, its caption, kind and default.
struct SettingKey {
    const char* name;
    const char* page;  // the tab of the form
    const char* group; // the group box, or "" when the control sits on the page
    const char* caption;
    SettingKind kind;
    SettingEditor editor = SettingEditor::Plain;
    // Index: the radio group's items, in order.
    const char* items[2] = {nullptr, nullptr};
    // The value a key reads as when absent (flags "0", indexes "0", otherwise empty; the
    // field list's default is the built-in list, supplied by its readers).
    const char* defaultValue = "";

    QString key() const { return QString::fromLatin1(name); }
    QStringList itemList() const;
    bool isMemo() const { return kind == SettingKind::Memo; }
    bool isSecret() const { return editor == SettingEditor::ConnectionString; }
};

// The global keys the settings form edits: loading, saving, the form and the command line all
// work from this one table, in the form's order.
class SettingsCatalogue {
public:
    static std::span<const SettingKey> all();
    // nullptr for a key that is not in the catalogue (the comparison minds case, as TABX does).
    static const SettingKey* find(const QString& name);

    static constexpr const char* Pages[] = {"Pagina 1", "Replica", "Trasf. rapido in Depotrix", "Quercia",
                                            "ZelkoDesk"};
};

} // namespace corvelane
