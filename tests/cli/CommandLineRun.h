#pragma once

#include "tests/support/TestInstallation.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvelane::test {

// What a run of the command line program printed and how it ended.
struct CommandLineRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The command line program on the test's installation as user 1, `input` on its standard
// input.
inline CommandLineRun runCorvelane(const TestInstallation& installation, const QStringList& arguments,
                                   const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane"),
                  QStringList{QStringLiteral("--home"), installation.home(), QStringLiteral("--user"),
                              QStringLiteral("1")} +
                      arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace corvelane::test
