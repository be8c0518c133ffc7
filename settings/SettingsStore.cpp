/*
 * Reads and writes the catalogue's keys through the TTabXForm context, and checks values against
 * each key's kind. Code keys need the LINCON codes, so a caller fetches lineCodes() once and
 * passes that list to the static normalised and refusal checks. save then writes the accepted
 * values in one call.
 */
#include "settings/SettingsStore.h"

#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

SettingValues SettingsStore::load() {
    SettingValues values;
    for (const SettingKey& key : SettingsCatalogue::all())
        values.insert(key.key(), stored(key));
    return values;
}

QString SettingsStore::stored(const SettingKey& key) {
    return key.isMemo() ? m_context.ValoreMTabX(key.key(), false) : m_context.ValoreTabX(key.key(), false);
}

QStringList SettingsStore::lineCodes() {
    QStringList codes;
    try {
        // A read-committed read of LINCON. A database error is swallowed, and the list keeps
        // whatever codes were fetched before the error, which is none when the query fails to
        // start.
        fb::Transaction transaction(m_context.IBDatabase1(), fb::TransactionOptions::readCommitted());
        fb::Statement query(transaction, "SELECT CODICE FROM LINCON ORDER BY DESCRIZIONE, CODICE");
        query.execute();
        while (query.fetch())
            codes << query.text(0);
    } catch (const fb::Error&) {
        // No lines to choose from: every stored line reads as none.
    }
    return codes;
}

QString SettingsStore::normalised(const SettingKey& key, const QString& stored,
                                  const QStringList& lineCodes) {
    switch (key.kind) {
    case SettingKind::Text:
    case SettingKind::Memo:
        return stored;
    case SettingKind::Flag:
        return stored == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    // With two items, "1" stays "1", while "2", "-1" or "abc" become "0".
    case SettingKind::Index: {
        bool ok = false;
        const int index = stored.toInt(&ok);
        return ok && index >= 0 && index < key.itemList().size() ? QString::number(index)
                                                                 : QStringLiteral("0");
    }
    case SettingKind::Code:
        // An empty or unknown code becomes empty, which matches the empty first item of the line
        // list.
        return !stored.isEmpty() && lineCodes.contains(stored) ? stored : QString();
    }
    return stored;
}

std::optional<QString> SettingsStore::refusal(const SettingKey& key, const QString& value,
                                              const QStringList& lineCodes) {
    switch (key.kind) {
    case SettingKind::Text:
    case SettingKind::Memo:
        return std::nullopt;
    case SettingKind::Flag:
        if (value == QLatin1String("1") || value == QLatin1String("0"))
            return std::nullopt;
        return QStringLiteral("Valore \"%1\" non valido per %2: indicare \"1\" (attivo) o \"0\" (non attivo)")
            .arg(value, key.key());
    case SettingKind::Index: {
        const QStringList items = key.itemList();
        bool ok = false;
        const int index = value.toInt(&ok);
        // The round-trip test refuses text that toInt accepts but that is not in plain decimal
        // form: "01" parses to 1, but QString::number(1) is "1", so "01" is refused.
        if (ok && index >= 0 && index < items.size() && value == QString::number(index))
            return std::nullopt;
        QStringList choices;
        for (int i = 0; i < items.size(); ++i)
            choices << QStringLiteral("%1 (%2)").arg(i).arg(items[i]);
        return QStringLiteral("Valore \"%1\" non valido per %2: indicare %3")
            .arg(value, key.key(), choices.join(QStringLiteral(" o ")));
    }
    case SettingKind::Code:
        if (value.isEmpty() || lineCodes.contains(value))
            return std::nullopt;
        return QStringLiteral("La linea \"%1\" non esiste nella tabella LINCON").arg(value);
    }
    return std::nullopt;
}

SettingsSaveResult SettingsStore::save(const SettingValues& values) {
    std::vector<ParameterWrite> writes;
    // Only catalogue keys present in the map are written. Other entries in the map are ignored,
    // and keys missing from it are left as they are stored.
    for (const SettingKey& key : SettingsCatalogue::all()) {
        const auto value = values.constFind(key.key());
        if (value != values.constEnd())
            writes.push_back({key.key(), *value, key.isMemo()});
    }
    SettingsSaveResult result;
    try {
        m_context.SettaValoriTabX(writes, false);
        result.keys = int(writes.size());
    } catch (const fb::Error& e) {
        // keys stays 0 when the write fails.
        result.outcome = SettingsSaveResult::Outcome::Failed;
        result.message = QStringLiteral("Errore interno durante il salvataggio dei parametri:\r") + e.text();
    }
    return result;
}

} // namespace corvelane
