#pragma once

#include <QStringList>

namespace corvelane {

class TTabXForm;

// Marks the Replica rows of an acquired file as transferred, after the acquisition's commit
// (global AggiornaReplicaImportCorvelane = "1").
class ReplicaTransferMarking {
public:
    virtual ~ReplicaTransferMarking() = default;
    // Opens the Replica connection the user's parameters name and marks the rows of these
    // INFO3M values. Raises with the reason when the connection cannot be opened or the rows
    // cannot be marked.
    virtual void markTransferred(TTabXForm& context, const QStringList& info3mValues) = 0;
};

} // namespace corvelane
