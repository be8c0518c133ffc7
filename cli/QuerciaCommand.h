#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace corvelane {

// The Quercia export of the import console for a user:
//   quercia-list [--all | --processed]
//                 the preview, one "{identifier};{date};{subject}" line each to `out`;
//   quercia-export [--yes] [--all | --processed] IDENTIFIER
//                 "Esporta" for the identifier, which must be in the preview of that view:
//                 the written file's path to `out`.
// Exit status 0 done, 1 for a warning (no folder, an identifier not listed) or a declined
// question, 2 for errors, the status update's failure included (the path is printed then).
int runQuerciaCommand(const QString& verb, const QStringList& options, int userNumber,
                      std::FILE* out = stdout);

} // namespace corvelane
