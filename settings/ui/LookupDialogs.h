#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;

namespace corvelane {

class Interaction;
class TTabXForm;
namespace fb {
class Attachment;
}

// "Selezione depositante": the depositors of the Depotrix archive in a drop-down list, the
// current one preselected; "Ok" gives the chosen code back.
class DepositorDialog : public QDialog {
    Q_OBJECT
public:
    DepositorDialog(const QStringList& codes, const QString& current, QWidget* parent = nullptr);
    QString chosen() const;

private:
    QComboBox* m_codes;
};

// The lookups of the ZelkoDesk archive the settings form offers.
enum class ZelkoDeskLookup {
    DeliveryData,   // DATIDICONSEGNA, returning ID
    CollectionType, // TIPIINCASSO, returning CODICE
};

// The lookup window over a table of the ZelkoDesk archive: a persisted grid (its layout kept
// per user under the lookup's situation code), "&Ritorna" and "&Chiudi". Returns the chosen
// row's value; nothing when closed. Database errors propagate.
std::optional<QString> runZelkoDeskLookup(ZelkoDeskLookup lookup, fb::Attachment& zelkoDesk,
                                          TTabXForm& context, Interaction& ui, QWidget* parent);

// A text shown whole in a maximised read-only window.
void showText(const QString& title, const QString& text, QWidget* parent);

} // namespace corvelane
