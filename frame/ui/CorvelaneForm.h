#pragma once

#include <QWidget>

#include <memory>

namespace corvelane {

class QtInteraction;
class TTabXForm;
class TDataModuleCorvelane;

// What an entry point creates for one opening of a screen. The screen takes it over.
struct Opening {
    std::unique_ptr<QtInteraction> contextInteraction;
    std::unique_ptr<TTabXForm> context;
    std::unique_ptr<TDataModuleCorvelane> dataModule;

    Opening();
    Opening(Opening&&) noexcept;
    Opening& operator=(Opening&&) noexcept;
    ~Opening();
};

// The common ground of the module's four screens: the data module and host context of the
// opening, the caption "{title} - Utente: {user} - Ditta: {company}", the icon, and the
// close behaviour: a screen opened by the host frees its data module, then its host
// context, then itself.
class CorvelaneForm : public QWidget {
    Q_OBJECT
public:
    CorvelaneForm(TDataModuleCorvelane& dataModule, const QString& title, QWidget* parent = nullptr);
    ~CorvelaneForm() override;

    TDataModuleCorvelane& dataModule() const { return *m_dataModule; }
    TTabXForm& context() const;

    // The entry point hands over what it created; the form frees it when it closes.
    void adopt(Opening opening);
    void setOpenByHost(bool value) { m_openByHost = value; }
    bool openByHost() const { return m_openByHost; }

    QString captionFor(const QString& title) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Work a screen does on closing before its opening is freed (options, position).
    virtual void beforeClose() {}
    // The upgrade form frees its opening on close whether or not the host opened it.
    virtual bool alwaysFreesOnClose() const { return false; }

private:
    TDataModuleCorvelane* m_dataModule;
    Opening m_opening;
    bool m_openByHost = false;
};

} // namespace corvelane
