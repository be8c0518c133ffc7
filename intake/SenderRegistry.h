#pragma once

#include "intake/SenderMode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvelane {

struct DepositorSettings;
class TTabXForm;

// The registry of senders (the ZelkoDesk archive) as the acquisition of a shipment file sees
// it. How a depositor's senders are treated depends on its SenderMode; the acquisition needs
// a registry only in the modes needsSenderRegistry names.
class SenderRegistry {
public:
    virtual ~SenderRegistry() = default;

    // Gets the registry ready for a depositor in mode 1, 3 or 4 (connects it; in mode 1
    // checks the depositor's fixed sender, in mode 4 loads what coding new senders needs).
    // Throws std::runtime_error whose text says what is wrong with the configuration.
    // `context` is the user's: its parameters say where the registry is, and it outlives the
    // acquisition.
    virtual void prepare(SenderMode mode, const DepositorSettings& depositor, TTabXForm& context) = 0;
    // Mode 3: whether a sender of this company name is known.
    virtual bool knowsSender(const QString& name) = 0;
    // Mode 4: the company name under which the sender code is coded; nothing when the code
    // is not coded.
    virtual std::optional<QString> codedName(const QString& senderCode) = 0;

    // Mode 3: the shipments of the pre-load session behind the recognised and behind the
    // unrecognised names, each shipment (IDSHIPMENTNOZELKO) counted once per name. A registry
    // that gives nothing leaves the count to the file's own IdShipmentNoZelko [82], which
    // the pre-load wrote to the session from the same lines.
    struct Shipments {
        qint64 recognised = 0;
        qint64 unrecognised = 0;
    };
    virtual std::optional<Shipments> shipments(qint64 session, const QStringList& recognised,
                                               const QStringList& unrecognised) {
        (void)session, (void)recognised, (void)unrecognised;
        return std::nullopt;
    }
};

} // namespace corvelane
