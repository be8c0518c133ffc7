#pragma once

#include "frame/ArchiveConnector.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvelane {

class Interaction;

// One value of the parameter store to write: text (TESTO) or long text (MEMO); no value
// stores NULL.
struct ParameterWrite {
    QString key;
    std::optional<QString> value;
    bool memo = false;
};

// A parameter that could not be read: the main archive failed or was closed under the
// reader. Its text names the key and the reason, ready for the user.
class ParameterReadError : public std::runtime_error {
public:
    ParameterReadError(const QString& key, const QString& reason);
    const QString& key() const { return m_key; }

private:
    QString m_key;
};

// One named value of the host context (a row of MemTabX).
struct ContextRow {
    qint64 Codice = 0;
    QString Tipo;
    QString Nome;
    std::optional<qint64> Numero;
    QString Testo;
    QDate Data;
    QString Memo;
    std::optional<int> Livello1;
    std::optional<int> Livello2;
    std::optional<int> Utente;
};

// The host context every screen of the module receives: the current user and company, the
// context rows, the user database, the main archive with its shared transaction, the
// parameter store (table TABX of the main archive) and the archive connector.
// Messages of its own go through the Interaction it was created with.
class TTabXForm {
public:
    // Opens (or creates) "user/user.fdb" in the installation folder, user-database mode.
    TTabXForm(Interaction& ui, const QString& installationFolder);
    ~TTabXForm();
    TTabXForm(const TTabXForm&) = delete;
    TTabXForm& operator=(const TTabXForm&) = delete;

    void SetUserPerNum(int userNumber);
    int GetNumUser() const { return m_userNumber; }
    QString GetNomeUser() const { return m_userName; }
    QString GetNomeDitta() const { return m_company; }
    const QString& installationFolder() const { return m_folder; }

    // The user's per-company parameter from TABSOFTDES of the user database.
    QString CaricaParametro(const QString& name);

    // Inserts the context row, or overwrites the row with the same (Tipo, Nome, Utente).
    void Inserisci(const ContextRow& row);
    QString GetV(const QString& name) const;
    QString GetM(const QString& name) const;
    bool SetV(const QString& name, const QString& value);
    bool SetM(const QString& name, const QString& value);
    const std::vector<ContextRow>& MemTabX() const { return m_rows; }

    // Connects the main archive to the path held in the named context row.
    void ConnettiDatabase1(const QString& rowName);

    // The parameter store. A global key has UTENTE null; a per-user key UTENTE = the user.
    // Reads go to the database every time and see every committed value; a key that is not
    // stored reads empty, and so does every key of a context whose archive never opened (its
    // error was shown then). A read that the database refuses, or one on an archive closed
    // since it opened, raises ParameterReadError. Writes store "´" in place of every
    // apostrophe, are committed at once in a transaction of their own (the shared
    // transaction is left alone), and return false instead of raising.
    QString ValoreTabX(const QString& key, bool perUser);
    bool SettaValoreTabX(const QString& key, const std::optional<QString>& value, bool perUser);
    QString ValoreMTabX(const QString& key, bool perUser);
    bool SettaValoreMTabX(const QString& key, const std::optional<QString>& value, bool perUser);
    // Several parameters as one unit of work: every value is stored, or (when any write fails)
    // none. Same storage as the single writes; the failure is raised as fb::Error.
    void SettaValoriTabX(const std::vector<ParameterWrite>& values, bool perUser);
    // Next value of a generator of the main archive, as text.
    QString ValoreGeneratore(const QString& generator);

    // Writes the window handle of a screen into the host's window registry.
    bool ScritturaHandleDiApertura(const QString& openingId, const QString& handle);

    fb::Attachment& IBDatabase1() { return m_archive; }
    fb::Transaction& IBTransaction1() { return m_archiveTransaction; }
    fb::Attachment& IBDatabaseUser() { return m_userDatabase; }
    ArchiveConnector& connector() { return m_connector; }
    Interaction& interaction() { return m_ui; }

private:
    QString readParameter(const char* column, const QString& key, bool perUser);
    bool writeParameter(const char* column, const QString& key, const std::optional<QString>& value,
                        bool perUser);
    void writeParameterIn(fb::Transaction& transaction, const char* column, const QString& key,
                          const std::optional<QString>& value, bool perUser);
    ContextRow* findByName(const QString& name);
    const ContextRow* findByName(const QString& name) const;

    Interaction& m_ui;
    QString m_folder;
    ArchiveConnector m_connector;
    fb::Attachment m_userDatabase;
    fb::Transaction m_userTransaction;
    fb::Attachment m_archive;
    bool m_archiveOpened = false; // the main archive was connected at some point
    fb::Transaction m_archiveTransaction;
    std::vector<ContextRow> m_rows;
    qint64 m_nextRowCode = 1;
    int m_userNumber = 0;
    QString m_userName;
    QString m_password;
    QString m_company;
};

} // namespace corvelane
