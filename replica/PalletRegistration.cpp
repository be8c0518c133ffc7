/*
 * Runs the pallet registration of one file through a TPalletImporter and turns its outcome into
 * summary memo lines and a return value. The memo shows a blank line and the heading first, then
 * the importer's findings, then either the failure reasons, "Nessun pallet da registrare" or the
 * count written.
 */
#include "replica/PalletRegistration.h"

#include "frame/Formats.h"
#include "frame/Interaction.h"

#include <exception>

namespace corvelane {

namespace {

void memoLines(Interaction& interaction, const QStringList& lines) {
    for (const QString& line : lines)
        interaction.memo(line);
}

} // namespace

std::optional<int> registerFilePallets(Interaction& interaction, const TPalletImporter::Settings& settings,
                                       const QString& fileName) {
    interaction.memo(QString());
    interaction.memo(QStringLiteral("Verifica dati pallet"));
    TPalletImporter importer(settings);
    importer.setProgress([&interaction](int percent) { interaction.progress(percent); });
    std::optional<int> written;
    try {
        written = importer.registerFile(fileName);
    } catch (const std::exception& error) {
        // Database errors carry Firebird's text as UTF-8.
        interaction.memo(QStringLiteral("Registrazione pallet fallita:"));
        interaction.memo(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    // Findings are shown even when writing then fails, because messages() keeps the composition's
    // findings up to the failure.
    if (!importer.messages().isEmpty()) {
        interaction.memo(QStringLiteral("Rilevate segnalazioni:"));
        memoLines(interaction, importer.messages());
    }
    if (!written) {
        interaction.memo(QStringLiteral("Registrazione pallet fallita:"));
        memoLines(interaction, importer.writeFailure());
        return std::nullopt;
    }
    // Zero means nothing was composed and nothing written: it is reported apart from a failure and
    // returned as a success.
    if (*written == 0) {
        interaction.memo(QStringLiteral("Nessun pallet da registrare"));
        return 0;
    }
    interaction.memo(QStringLiteral("Registrati %1 pallet").arg(Formats::count(*written)));
    return written;
}

} // namespace corvelane
