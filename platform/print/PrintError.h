#pragma once

#include <QString>

#include <stdexcept>

namespace corvelane::print {

// A print job that cannot be carried out. The text is the Italian message for the user; it
// names the file at fault and the problem.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace corvelane::print
