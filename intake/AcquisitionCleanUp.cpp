#include "intake/AcquisitionCleanUp.h"

#include "intake/PreLoadCorveLane.h"
#include "intake/ShipmentInputPreparation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <exception>

namespace corvelane {

AcquisitionCleanUp::AcquisitionCleanUp(fb::Attachment* dispenser, Interaction& ui)
    : m_dispenser(dispenser), m_ui(ui) {}

void AcquisitionCleanUp::keepInput(std::unique_ptr<ShipmentInputPreparation> input) {
    m_input = std::move(input);
}

fb::Transaction& AcquisitionCleanUp::beginTransaction(fb::Attachment& mainArchive) {
    m_transaction =
        std::make_unique<fb::Transaction>(mainArchive, fb::TransactionOptions::concurrencyNoWait());
    m_transaction->start();
    return *m_transaction;
}

AcquisitionCleanUp::~AcquisitionCleanUp() {
    try {
        if (!m_acquired && m_transaction && m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception&) {
        // The transaction goes with its connection; nothing was written in it.
    }
    m_transaction.reset();
    m_input.reset(); // its temporary files and private folder go with it
    if (!m_acquired && m_dispenser) {
        try {
            PreLoadCorveLane::markSessionError(*m_dispenser, m_session, m_ui);
        } catch (const std::exception&) {
            // Reported by the marking itself; the stop it follows is already shown.
        }
    }
}

} // namespace corvelane
