#pragma once

#include <QRect>

#include <optional>

namespace corvelane {

namespace fb {
class Attachment;
}

// Window positions and sizes kept per (project, situation, user) in STOPOS1 of a database.
// Errors propagate: the screens call it unguarded.
class WindowPositionStore {
public:
    explicit WindowPositionStore(fb::Attachment& database) : m_database(database) {}

    std::optional<QRect> restore(int userNumber, int situation, int project);
    // Writes nothing when the stored position is already this one.
    void save(int userNumber, int situation, int project, const QRect& geometry);

private:
    fb::Attachment& m_database;
};

} // namespace corvelane
