#pragma once

#include "frame/Clock.h"

namespace corvelane {

class TTabXForm;

// What every form and operation of one opening shares: the host context and the fixed
// numbers under which the module's persisted layouts are kept.
class TDataModuleCorvelane {
public:
    explicit TDataModuleCorvelane(TTabXForm& context, const Clock& clock = Clock::system())
        : m_context(context), m_clock(&clock) {}

    TTabXForm& context() const { return m_context; }
    const Clock& clock() const { return *m_clock; }
    void setClock(const Clock& clock) { m_clock = &clock; }

    static constexpr int CodiceProgetto = 517;
    // Situation codes: the layout each persisted form or grid is stored under.
    static constexpr int CodiceSituazione1 = 1; // inbound documents grid of the document selection
    static constexpr int CodiceSituazione2 = 2; // parcel details grid of the document selection
    static constexpr int CodiceSituazione3 = 3; // barcode generation log preview of the export
    static constexpr int CodiceSituazione4 = 4; // preview grid of the Import from Replica
    static constexpr int CodiceSituazione5 = 5; // delivery data types lookup, first layout
    static constexpr int CodiceSituazione6 = 6; // delivery data types lookup, second layout
    static constexpr int CodiceSituazione7 = 7; // collection types lookup, first layout
    static constexpr int CodiceSituazione8 = 8; // collection types lookup, second layout
    static constexpr int CodiceSituazione9 = 9; // position and size of the import console

private:
    TTabXForm& m_context;
    const Clock* m_clock;
};

} // namespace corvelane
