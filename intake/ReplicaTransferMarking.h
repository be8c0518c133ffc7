#pragma once

#include <QStringList>

namespace corvelane {

// Marks the Replica rows of an acquired file as transferred, after the acquisition's commit
// (global AggiornaReplicaImportCorvelane = "1").
class ReplicaTransferMarking {
public:
    virtual ~ReplicaTransferMarking() = default;
    // Opens the Replica connection and marks the rows of these INFO3M values. Raises with the
    // reason when the connection cannot be opened or the rows cannot be marked.
    virtual void markTransferred(const QStringList& info3mValues) = 0;
};

} // namespace corvelane
