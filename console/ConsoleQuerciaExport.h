#pragma once

#include "replica/QuerciaExport.h"

#include <QString>

namespace corvelane {

class ImportConsole;

// What "Acq. da Quercia est." of the console came to.
struct ConsoleQuerciaExportResult {
    enum class Outcome {
        NoFolder,      // "Manca l'impostazione della directory file Quercia"
        FolderMissing, // "La directory file Quercia "{folder}" non è stata trovata"
        Closed,        // the form closed without a file
        Placed,        // the written file is in the console's file field, for "Acquisisci"
    };
    Outcome outcome = Outcome::Closed;
    QString file;
    QString message;
};

// The console's "Acq. da Quercia est." without its screens: the folder checks before the
// form opens, and the written file placed in the console once it closes with OK. The file is
// placed as picked by hand: it is a shipment file for the conversion script, never a Replica
// file, whatever the work type.
//
//     ConsoleQuerciaExport step(console);
//     if (step.open() && <the form closed with OK>)
//         step.finish(form.writtenFile());
class ConsoleQuerciaExport {
public:
    explicit ConsoleQuerciaExport(ImportConsole& console) : m_console(console) {}

    // The folder checks; false with the warning shown (the outcome in result()).
    bool open();
    // The form closed with OK, having written `file`.
    ConsoleQuerciaExportResult finish(const QString& file);

    const ConsoleQuerciaExportResult& result() const { return m_result; }

private:
    ImportConsole& m_console;
    ConsoleQuerciaExportResult m_result;
};

} // namespace corvelane
