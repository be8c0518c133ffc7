#pragma once

#include <QString>

namespace corvelane {

// A connection string as the settings show it: the value of its "Password=" or "PWD=" key
// replaced by a mask, the value itself kept apart for a field that hides what it holds.
struct MaskedConnectionString {
    QString shown;
    QString password; // as written in the string, quotes or braces included
};

class ConnectionSecret {
public:
    static constexpr const char* Mask = "********";

    static MaskedConnectionString split(const QString& stored);
    // The string to store: the mask put back as the password. A password typed into the
    // string itself, in place of the mask, is taken as it is.
    static QString join(const QString& shown, const QString& password);
    // For listings: every password value masked.
    static QString masked(const QString& stored);
};

} // namespace corvelane
