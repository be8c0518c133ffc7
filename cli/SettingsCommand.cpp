/*
 * Carries out "settings list | get | set" on a SettingsStore of the given context. Stored values
 * are normalised against the store's line codes before they are shown or compared, and secret ones
 * are shown masked. A set reads values given as "-" from `in` and refuses any value the store
 * rejects. When a guarded flag changes, it asks for a hidden password through PasswordGuard. It
 * then saves the single key.
 */
#include "cli/SettingsCommand.h"

#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "settings/ConnectionSecret.h"
#include "settings/PasswordGuard.h"
#include "settings/SettingsStore.h"

#include <termios.h>
#include <unistd.h>

namespace corvelane {

namespace {

// The local exit statuses: 0 done, 1 refused, 2 error, as the header describes.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kError = 2;

// One line of `in` without its line end; nothing at the end of the input.
std::optional<QString> readLine(std::FILE* in) {
    QByteArray line;
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        line += char(c);
    // Returns nullopt only when the input ends before any character is read; an empty line gives
    // an empty string. Example: "abc\r\n" gives "abc", and a last line "abc" with no line end also
    // gives "abc".
    if (c == EOF && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The rest of `in`, its last line end dropped.
QString readAll(std::FILE* in) {
    QByteArray all;
    char buffer[4096];
    size_t read;
    // The bytes are gathered first and decoded once, so a UTF-8 character split between two reads
    // stays whole.
    while ((read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        all.append(buffer, qsizetype(read));
    // Only one trailing line end is dropped: "a\r\n" gives "a", but "a\n\n" gives "a\n".
    if (all.endsWith('\n'))
        all.chop(1);
    if (all.endsWith('\r'))
        all.chop(1);
    return QString::fromUtf8(all);
}

// The password typed on a terminal is not echoed.
class HiddenInput {
public:
    // Echo is switched off only when the stream is a terminal and its settings could be read;
    // otherwise nothing changes. TCSAFLUSH also throws away input that was typed but not yet read.
    explicit HiddenInput(std::FILE* in) : m_fd(fileno(in)) {
        if (isatty(m_fd) && tcgetattr(m_fd, &m_saved) == 0) {
            termios hidden = m_saved;
            hidden.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(m_fd, TCSAFLUSH, &hidden) == 0;
        }
    }
    // The saved settings are restored only if they were changed. The newline on standard error
    // stands in for the Enter the terminal did not echo.
    ~HiddenInput() {
        if (m_active) {
            tcsetattr(m_fd, TCSAFLUSH, &m_saved);
            std::fputc('\n', stderr);
        }
    }

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

QString shown(const SettingKey& key, const QString& value) {
    return key.isSecret() ? ConnectionSecret::masked(value) : value;
}

void print(std::FILE* out, const QString& text) {
    std::fprintf(out, "%s\n", text.toUtf8().constData());
}

} // namespace

int runSettingsCommand(TTabXForm& context, Interaction& ui, const QStringList& arguments, std::FILE* in,
                       std::FILE* out) {
    const QString verb = arguments.value(0);
    SettingsStore store(context);

    // "list" followed by any further argument falls through to the usage error below.
    if (verb == QLatin1String("list") && arguments.size() == 1) {
        const QStringList codes = store.lineCodes();
        for (const SettingKey& key : SettingsCatalogue::all()) {
            const QString value = SettingsStore::normalised(key, store.stored(key), codes);
            QString text = shown(key, value);
            // CRLF becomes LF first so that no carriage return is left over, then every line after
            // the first is indented by four spaces. Example: "a\r\nb" prints "KEY=a" and then "
            // b".
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\n'), QLatin1String("\n    "));
            print(out, key.key() + QLatin1Char('=') + text);
        }
        return kDone;
    }

    // value(1) is empty when there is no second argument; the argument counts are checked right
    // after this.
    const SettingKey* key = SettingsCatalogue::find(arguments.value(1));
    if ((verb == QLatin1String("get") && arguments.size() == 2) ||
        (verb == QLatin1String("set") && arguments.size() == 3)) {
        if (!key) {
            ui.warning(
                QStringLiteral("Il parametro \"%1\" non è tra quelli delle impostazioni").arg(arguments[1]));
            return kRefused;
        }
    } else {
        ui.error(QStringLiteral(
            "Uso: settings list | get CHIAVE | set CHIAVE VALORE (\"-\": valore dallo standard "
            "input)"));
        return kError;
    }

    const QStringList codes = store.lineCodes();
    const QString current = SettingsStore::normalised(*key, store.stored(*key), codes);
    if (verb == QLatin1String("get")) {
        print(out, shown(*key, current));
        return kDone;
    }

    QString value = arguments[2];
    // For memo keys the value is the whole rest of the input; for other keys it is only the first
    // line. An input that has already ended gives an empty value, which the store's check below
    // then judges.
    if (value == QLatin1String("-")) {
        if (key->isMemo()) {
            value = readAll(in);
        } else {
            const std::optional<QString> line = readLine(in);
            value = line.value_or(QString());
        }
    } else if (key->isSecret() && ConnectionSecret::masked(value) != value) {
        ui.warning(
            QStringLiteral("La password di %1 non va scritta sulla riga di comando: indicare \"-\" e passare "
                           "il valore dallo standard input")
                .arg(key->key()));
        return kRefused;
    }
    if (const std::optional<QString> refusal = SettingsStore::refusal(*key, value, codes)) {
        ui.warning(*refusal);
        return kRefused;
    }

    // The guard runs only when a guarded flag's value really changes; setting the flag to its
    // current value saves without asking.
    if (key->editor == SettingEditor::GuardedFlag && value != current) {
        PasswordGuard guard(context, ui, [&](const QString& title, const QString& prompt) {
            std::fprintf(stderr, "%s: %s ", title.toUtf8().constData(), prompt.toUtf8().constData());
            std::fflush(stderr);
            // The prompt is flushed before echo is switched off. `hidden` lives only until
            // readLine returns, so the terminal is restored as soon as the line has been read.
            HiddenInput hidden(in);
            return readLine(in);
        });
        switch (guard.prove()) {
        case PasswordGuard::Outcome::Granted:
            break;
        case PasswordGuard::Outcome::NoPassword:
        case PasswordGuard::Outcome::Cancelled:
            return kRefused;
        case PasswordGuard::Outcome::Failed:
            return kError;
        }
    }

    // The store is given this one key and its value, nothing else.
    const SettingsSaveResult saved = store.save({{key->key(), value}});
    if (!saved.saved()) {
        ui.error(saved.message);
        return kError;
    }
    // The confirmation goes to `out`, while warnings and errors go through the interaction.
    print(out, QStringLiteral("Parametro %1 salvato").arg(key->key()));
    return kDone;
}

} // namespace corvelane
