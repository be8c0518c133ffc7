#pragma once

#include "tests/support/Databases.h"

#include <QString>

#include <memory>

namespace corvelane {
class Interaction;
class TTabXForm;
} // namespace corvelane

namespace corvelane::test {

// The demo installation in a folder of the test's own, with CORVELANE_HOME pointing at it
// while the object lives.
class TestInstallation {
public:
    TestInstallation();
    ~TestInstallation();

    QString home() const { return m_folder.path(); }
    QString mainArchive() const;
    QString userDatabase() const;

    // Another user of the same company sharing the demo user's main archive.
    void addUser(int number, const QString& name) const;

    // A host context as the entry points build it: user selected, "Archivio" connected.
    std::unique_ptr<TTabXForm> openContext(Interaction& ui, int userNumber = 1) const;

private:
    TestFolder m_folder;
    QByteArray m_previousHome;
};

} // namespace corvelane::test
