#pragma once

#include "frame/ui/CorvelaneForm.h"
#include "settings/ContactLookups.h"
#include "settings/PasswordGuard.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsStore.h"
#include "settings/ui/LookupDialogs.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace corvelane {

class Interaction;
class QtInteraction;

// The settings form: the global keys of the parameter store, page by page, as the key
// catalogue lays them out. Every key is read when the form opens and written, all in one unit
// of work, by "Ok" (which closes the form only when the values are stored) and by
// "Configurazione trasferimento automatico"; "Cancel" closes without writing.
class TImpoForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TImpoForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
    ~TImpoForm() override;

    // Seams for the entry point's wiring and for tests: the dialogs the form opens.
    void setInteraction(Interaction& ui) { m_ui = &ui; }
    // The transfer parameters form, opened modally after the values are stored.
    void setTransferParametersOpener(std::function<void(QWidget* parent)> open) {
        m_openTransfer = std::move(open);
    }
    void setSecretPrompt(SecretPrompt prompt) { m_secretPrompt = std::move(prompt); }
    void setContactSearch(std::function<std::optional<QString>(ContactTable)> search) {
        m_contactSearch = std::move(search);
    }
    void
    setDepositorChooser(std::function<std::optional<QString>(const QStringList&, const QString&)> choose) {
        m_chooseDepositor = std::move(choose);
    }
    void setZelkoDeskLookup(std::function<std::optional<QString>(ZelkoDeskLookup, fb::Attachment&)> lookup) {
        m_zelkoDeskLookup = std::move(lookup);
    }

    // The values the controls hold, as "Ok" stores them.
    SettingValues values() const;
    // Stores every key; on failure shows the message and stores nothing.
    bool save();

    // The password prompt of the guarded option: an input box that hides what is typed.
    static std::optional<QString> askPassword(QWidget* parent, const QString& title, const QString& prompt);

private:
    struct Control;

    void build();
    QWidget* buildControl(const SettingKey& key, QWidget* parent);
    QWidget* buildHelpButton(const QString& objectName, const QString& text, QWidget* parent);
    void load();
    void display(const SettingKey& key, const QString& value);
    void fillList(QComboBox* combo, const std::vector<ContactEntry>& entries);
    void captionClicked(const SettingKey& key);
    void toggleGuarded(const SettingKey& key);
    void ok();
    void configureTransfer();

    Control& control(const char* key);
    QLineEdit* edit(const char* key);

    std::unique_ptr<QtInteraction> m_screenUi;
    Interaction* m_ui;
    SettingsStore m_store;
    ContactLookups m_lookups;
    QTabWidget* m_pages = nullptr;
    QHash<QString, std::shared_ptr<Control>> m_controls;
    // The lists behind the drop-downs, entry 0 the empty first item.
    QStringList m_lineCodes;
    QStringList m_classDetails;
    QStringList m_actionDetails;
    QPlainTextEdit* m_fieldMap = nullptr;

    std::function<void(QWidget*)> m_openTransfer;
    SecretPrompt m_secretPrompt;
    std::function<std::optional<QString>(ContactTable)> m_contactSearch;
    std::function<std::optional<QString>(const QStringList&, const QString&)> m_chooseDepositor;
    std::function<std::optional<QString>(ZelkoDeskLookup, fb::Attachment&)> m_zelkoDeskLookup;
};

} // namespace corvelane
