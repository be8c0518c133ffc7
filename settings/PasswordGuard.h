#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvelane {

class Interaction;
class TTabXForm;

// Asks for a secret with the input hidden; empty optional when the user cancels.
using SecretPrompt = std::function<std::optional<QString>(const QString& title, const QString& prompt)>;

// The check an option guarded by the user's password passes before it changes: the current
// user's PWDUTENTE, asked for again after an empty or a wrong answer, until the right one or
// a cancel. The stored password is read only here and never leaves this class.
class PasswordGuard {
public:
    enum class Outcome { Granted, NoPassword, Cancelled, Failed };

    PasswordGuard(TTabXForm& context, Interaction& ui, SecretPrompt prompt)
        : m_context(context), m_ui(ui), m_prompt(std::move(prompt)) {}

    Outcome prove();

private:
    TTabXForm& m_context;
    Interaction& m_ui;
    SecretPrompt m_prompt;
};

} // namespace corvelane
