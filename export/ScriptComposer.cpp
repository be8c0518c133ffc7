/*
 * Turns the rows of a guided layout into the text of a ";"-separated conversion script. compose()
 * walks the rows in order: problem() decides whether a row can be written, source() builds its
 * third field, and the first refused row ends the composition with no script. bytes() gives the
 * finished text in the code page the script file holds.
 */
#include "export/ScriptComposer.h"

#include "export/ConversionEngine.h"
#include "platform/text/Windows1252.h"

#include <QStringList>

namespace corvelane {

namespace {

// Matched without regard to case, so "[noblankini]" in a name or constant is refused just like the
// upper-case tag.
const QString kNoBlankTag = QStringLiteral("[NOBLANKINI]");

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Why the row cannot be written as it stands; empty when it can.
QString problem(const TracciatoRow& row) {
    // The type is checked first, so a row with a bad type is refused for its type even when its
    // name or constant is also wrong.
    if (row.Tipo != u'A' && row.Tipo != u'D' && row.Tipo != u'N')
        return QStringLiteral("il tipo \"%1\" non è A, D o N").arg(row.Tipo);
    const QString& name = row.Destinazione;
    if (name.contains(QLatin1Char(';')))
        return QStringLiteral("il nome della colonna non può contenere \";\"");
    if (name.contains(kNoBlankTag, Qt::CaseInsensitive))
        return QStringLiteral("il nome della colonna non può contenere \"%1\"").arg(kNoBlankTag);
    if (hasLineBreak(name))
        return QStringLiteral("il nome della colonna non può andare a capo");
    const QString& constant = row.Costante;
    // An empty constant means the row takes its value from an origin column, so none of the
    // constant checks apply to it.
    if (constant.isEmpty())
        return {};
    if (constant.contains(QLatin1Char(';')) || constant.contains(QLatin1Char('+')) ||
        constant.contains(QLatin1Char('\'')))
        return QStringLiteral("la costante non può contenere \";\", \"+\" o \"'\"");
    if (constant.contains(kNoBlankTag, Qt::CaseInsensitive))
        return QStringLiteral("la costante non può contenere \"%1\"").arg(kNoBlankTag);
    if (hasLineBreak(constant))
        return QStringLiteral("la costante non può andare a capo");
    // Each character is tested alone so that the warning can name the exact character the code
    // page cannot hold.
    for (const QChar c : constant)
        if (!text::isWindows1252(QStringView(&c, 1)))
            return QStringLiteral(
                       "la costante contiene il carattere \"%1\", che il file dello script non può "
                       "contenere")
                .arg(c);
    // The number and date checks run on the Windows-1252 bytes, the same form the engine reads
    // from the script file.
    const QByteArray bytes = text::toWindows1252(constant);
    if (row.Tipo == u'N' && !ConversionEngine::isNumber(bytes))
        return QStringLiteral("la costante \"%1\" non è un numero").arg(constant);
    if (row.Tipo == u'D' && !ConversionEngine::isDate(bytes))
        return QStringLiteral("la costante \"%1\" non è una data").arg(constant);
    return {};
}

QString source(const TracciatoRow& row, const std::vector<OrigineRow>& origin) {
    if (!row.Costante.isEmpty())
        return QLatin1Char('\'') + row.Costante + QLatin1Char('\'');
    // Indexes the origin list and writes that row's N. With origin[3].N = 3, NoBlankIni set, range
    // 5 and 10 and the first-word rule set, the field is "3[NOBLANKINI](5,10)PPI".
    const bool known = row.Origine > 0 && row.Origine < int(origin.size());
    if (!known)
        return QStringLiteral("0");
    QString text = QString::number(origin[size_t(row.Origine)].N);
    if (row.NoBlankIni)
        text += kNoBlankTag;
    if (row.IntervalloInizio > 0 && row.IntervalloFine > 0) {
        text += QStringLiteral("(%1,%2)").arg(row.IntervalloInizio).arg(row.IntervalloFine);
        // A word rule without a range is not a script the engine reads: the rules follow a range only.
        if (row.PrimaParolaIntera)
            text += QStringLiteral("PPI");
        if (row.UltimaParolaIntera)
            text += QStringLiteral("UPI");
    }
    return text;
}

} // namespace

QByteArray ScriptComposition::bytes() const {
    return text::toWindows1252(script);
}

ScriptComposition ScriptComposer::compose(const std::vector<TracciatoRow>& rows,
                                          const std::vector<OrigineRow>& origin) {
    ScriptComposition composition;
    if (rows.empty()) {
        composition.result = ScriptComposition::Result::Refused;
        composition.message = QStringLiteral("Nessun tracciato impostato");
        return composition;
    }
    // Each row then adds one line; for example, row 2 "Nome", type A, with the source above gives
    // "2;Nome;3[NOBLANKINI](5,10)PPI;A;".
    QStringList lines{QStringLiteral("[CSV]")};
    for (size_t i = 0; i < rows.size(); ++i) {
        const TracciatoRow& row = rows[i];
        const QString why = problem(row);
        if (!why.isEmpty()) {
            composition.result = ScriptComposition::Result::Refused;
            // The two-string arg() fills %2 and %3 in one pass, so a "%3" inside a column name is
            // not replaced by the reason. The row field holds the 0-based index, while the text
            // shows the row's N.
            composition.message = QStringLiteral("Riga %1 (%2): %3").arg(row.N).arg(row.Destinazione, why);
            composition.row = int(i);
            return composition;
        }
        lines << QStringLiteral("%1;%2;%3;%4;")
                     .arg(row.N)
                     .arg(row.Destinazione, source(row, origin), QString(row.Tipo));
    }
    // Joining rather than appending leaves no CR LF after the last line.
    composition.script = lines.join(QStringLiteral("\r\n"));
    return composition;
}

} // namespace corvelane
