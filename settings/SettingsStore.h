#pragma once

#include "settings/SettingsCatalogue.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvelane {

class TTabXForm;

// The values of the catalogue's keys, by key: what the store holds, or what the form or the
// command line is about to save.
using SettingValues = QMap<QString, QString>;

// The outcome of saving: all keys stored, or none.
struct SettingsSaveResult {
    enum class Outcome { Saved, Failed };
    Outcome outcome = Outcome::Saved;
    int keys = 0;
    QString message; // for Failed: the text shown to the user

    bool saved() const { return outcome == Outcome::Saved; }
};

// Reading and writing the catalogue's global keys in the parameter store of the main archive.
class SettingsStore {
public:
    explicit SettingsStore(TTabXForm& context) : m_context(context) {}

    // Every key's stored text (TESTO, or MEMO for memos); empty when absent.
    SettingValues load();
    QString stored(const SettingKey& key);

    // The codes of the contact lines (LINCON), the values a "Linea" key may take.
    QStringList lineCodes();

    // The value a key saves when the user confirms without touching it: flags become "1" or
    // "0", indexes a listed item number (0 otherwise), a line code one that exists in
    // LINCON (empty otherwise); texts and memos stay as they are.
    static QString normalised(const SettingKey& key, const QString& stored, const QStringList& lineCodes);

    // Why `value` cannot be stored under `key`; nothing when it can. Flags take "1" or "0",
    // indexes an item number, "Linea" keys a LINCON code or the empty text.
    static std::optional<QString> refusal(const SettingKey& key, const QString& value,
                                          const QStringList& lineCodes);

    // Writes the values (catalogue keys only) in one transaction: every one or none.
    // "Errore interno durante il salvataggio dei parametri:\r{message}" on failure.
    SettingsSaveResult save(const SettingValues& values);

private:
    TTabXForm& m_context;
};

} // namespace corvelane
