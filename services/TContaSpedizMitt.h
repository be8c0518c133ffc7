#pragma once

#include <QString>

#include <set>

namespace corvelane {

class TTabXForm;

// The senders of a pre-load session (mode 3), recognised and not, each name once, with the
// shipments behind them: per name the distinct IDSHIPMENTNOZELKO of its CORVELANE_PRELOAD
// rows in the session.
class TContaSpedizMitt {
public:
    TContaSpedizMitt(TTabXForm& context, qint64 session) : m_context(context), m_session(session) {}

    void addRecognised(const QString& name) { m_recognised.insert(name); }
    void addUnrecognised(const QString& name) { m_unrecognised.insert(name); }
    qint64 recognisedCount() const { return qint64(m_recognised.size()); }
    qint64 unrecognisedCount() const { return qint64(m_unrecognised.size()); }
    // Database errors propagate.
    qint64 recognisedShipments() { return shipments(m_recognised); }
    qint64 unrecognisedShipments() { return shipments(m_unrecognised); }

private:
    qint64 shipments(const std::set<QString>& names);

    TTabXForm& m_context;
    qint64 m_session;
    std::set<QString> m_recognised, m_unrecognised;
};

} // namespace corvelane
