/*
 * Parses the stored field list of the Import from Replica into expression and alias pairs, and
 * writes it back as a select list for a given dialect. fromSetting restores quotes, folds line
 * ends, skips blank lines at the edges and splits each line at its last " AS ". A bad line empties
 * the items and records its number. aliases, indexOf and selectList read the parsed items.
 */
#include "replica/ReplicaFieldSelection.h"

namespace corvelane {

namespace {

const QLatin1String kAs(" AS ");

} // namespace

ReplicaFieldSelection ReplicaFieldSelection::fromSetting(const QString& stored) {
    ReplicaFieldSelection selection;
    QString text = stored;
    // The store keeps apostrophes as acute accents: the list gets its quotes back.
    text.replace(QChar(0x00B4), QLatin1Char('\''));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A lone "\r" is a line end too, after CRLF has been folded so that it does not count twice.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));

    // first and last bracket the non-blank block; an all-blank text leaves first past last, so the
    // list ends up empty and not valid.
    qsizetype first = 0;
    qsizetype last = lines.size() - 1;
    while (first <= last && lines[first].trimmed().isEmpty())
        ++first;
    while (last >= first && lines[last].trimmed().isEmpty())
        --last;
    for (qsizetype i = first; i <= last; ++i) {
        QString line = lines[i].trimmed();
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        // The last " AS " splits the line, so "CAST(x AS int) AS 'y'" gives the expression "CAST(x
        // AS int)" and the alias y.
        const qsizetype as = line.lastIndexOf(kAs, -1, Qt::CaseInsensitive);
        Item item;
        // A result of -1, when there is no " AS ", fails this test and leaves both parts empty.
        if (as > 0) {
            item.expression = line.left(as).trimmed();
            item.alias = line.mid(as + kAs.size());
            for (const QChar c : {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('['), QLatin1Char(']'),
                                  QLatin1Char('`'), QLatin1Char(',')})
                item.alias.remove(c);
            item.alias = item.alias.trimmed();
        }
        // A blank line between items ends up here too, since its expression is empty; the whole
        // list is dropped, not kept in part.
        if (item.expression.isEmpty() || item.alias.isEmpty()) {
            selection.m_items.clear();
            // The number is 1-based and counts the skipped leading blank lines, so it matches the
            // line in the stored text.
            selection.m_invalidLine = int(i + 1);
            return selection;
        }
        selection.m_items.push_back(std::move(item));
    }
    return selection;
}

QStringList ReplicaFieldSelection::aliases() const {
    QStringList result;
    result.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        result << item.alias;
    return result;
}

// Comparison ignores case; with duplicate aliases the first one wins.
int ReplicaFieldSelection::indexOf(const QString& alias) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// On SQL Server the alias 01_FileNumber is written [01_FileNumber]; on the other servers it is
// written "01_FileNumber".
QString ReplicaFieldSelection::selectList(const ReplicaDialect& dialect) const {
    QStringList parts;
    parts.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        parts << item.expression + QLatin1String(" AS ") + dialect.alias(item.alias);
    return parts.join(QLatin1String(", "));
}

} // namespace corvelane
