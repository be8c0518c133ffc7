#pragma once

#include "platform/print/PrintServer.h"
#include "settings/StQMXDati.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

class QIODevice;

namespace corvelane {

class Clock;

// The parameters of a print job; all empty, false or 0 when created and after reset().
struct TStQMXParametri {
    static constexpr std::uint8_t ModalitaEtichetta = 2; // any other value: list
    static constexpr std::uint8_t TipoPdf = 1;           // any value but the three below
    static constexpr std::uint8_t TipoXls = 2;
    static constexpr std::uint8_t TipoCsv = 3;
    static constexpr std::uint8_t TipoRtf = 4;

    QString Report; // the layout file
    std::uint8_t Modalita = 0;
    QString DirectoryTemp; // the working folder
    bool MostraPrintDialog = false;
    bool MostraProgressBar = false;
    QString TitoloStampa;
    QString Indirizzo, Oggetto, Corpo; // mail
    bool UsaApplicativoMailDefault = false;
    QStringList Allegati;
    std::uint8_t Tipo = 0; // output type
    QString Nome;          // output file
    bool GeneraImplicitamente = false;
    bool MostraSubito = false;

    void reset() { *this = TStQMXParametri(); }
};

// A print job that could not be carried out: the text is the Italian message for the user.
// The job file stays in the working folder when it was written.
class TStQMXStampaError : public std::runtime_error {
public:
    TStQMXStampaError(const QString& message, QString jobFile)
        : std::runtime_error(message.toStdString()), m_message(message), m_jobFile(std::move(jobFile)) {}
    const QString& message() const { return m_message; }
    const QString& jobFile() const { return m_jobFile; }

private:
    QString m_message;
    QString m_jobFile;
};

// What a run did.
struct TStQMXStampaResult {
    QString output; // the file written, when the action writes one
    int labels = 0; // pages written
};

// The print-job facade: describe a job (layout, mode, output, action), define typed
// variables and fields, fill one record per label, run it. Running writes the whole job as
// an XML file in the working folder and hands the file to the print server linked into the
// module; the file is deleted when the server succeeded and kept after a failure.
//
//     TStQMXStampa job;
//     job.Parametri().Report = binDir + "Report/EticExpCorvelane.LBL";
//     job.Parametri().Modalita = TStQMXParametri::ModalitaEtichetta;
//     job.Parametri().Nome = pdfPath;
//     job.setAzione(TStQMXStampa::AzioneExport);
//     job.defineVariable("Barcode", StQMXTipo::ftString, 15);
//     job.value(job.addRecord(), "Barcode")->setText(code);
//     const TStQMXStampaResult done = job.run(); // or TStQMXStampaError
class TStQMXStampa {
public:
    static constexpr std::uint8_t AzioneStampa = 2;
    static constexpr std::uint8_t AzioneAnteprima = 3;
    static constexpr std::uint8_t AzioneEditaReport = 4;
    static constexpr std::uint8_t AzioneStampaMultiOpz = 5;
    static constexpr std::uint8_t AzioneInvioMail = 6;
    static constexpr std::uint8_t AzioneExport = 7; // any other value: "MostraFinestraStCb"

    explicit TStQMXStampa(const Clock& clock);
    TStQMXStampa();

    TStQMXParametri& Parametri() { return m_parametri; }
    const TStQMXParametri& Parametri() const { return m_parametri; }
    std::uint8_t azione() const { return m_azione; }
    void setAzione(std::uint8_t azione) { m_azione = azione; }

    // Appends a definition; its index.
    int defineVariable(const QString& name, std::uint8_t type, std::int16_t size);
    int defineField(const QString& name, std::uint8_t type, std::int16_t size);
    TStQMXDato& addConstant(const QString& name, std::uint8_t type, std::int16_t size);

    // Appends a record with one null value per variable definition; it becomes the current one.
    TStQMXTestata& addRecord();
    TStQMXTestata* currentRecord() { return m_testate.empty() ? nullptr : m_testate.back().get(); }
    int recordCount() const { return int(m_testate.size()); }
    // The record's value whose definition has this name (exact, case-sensitive), or none.
    static TStQMXDato* value(TStQMXTestata& record, const QString& name) { return record.value(name); }
    void clearRecords() { m_testate.clear(); }

    // The job as the print server reads it: Windows-1252, lines ended by CR LF.
    void write(QIODevice& device) const;
    QByteArray xml() const;

    // Writes the job file, hands it to the print server and deletes it after success.
    // Raises TStQMXStampaError with the server's (or the writing's) message otherwise.
    TStQMXStampaResult run() const;

    // How the print server opens files for the user (the layout for "EditaReport"); the
    // desktop's way unless set.
    void setDocumentOpener(print::PrintServer::DocumentOpener opener) { m_opener = std::move(opener); }

private:
    print::PrintServer::DocumentOpener m_opener;
    const Clock& m_clock;
    TStQMXParametri m_parametri;
    std::uint8_t m_azione = 0;
    TStQMXCostanti m_costanti;
    TStQMXListaTipiDati m_variabili;
    TStQMXListaTipiDati m_campi;
    TStQMXTestate m_testate;
};

// A text as the job file carries it: "´" becomes "'", line breaks become spaces, plain
// characters stay, a fixed set of others becomes "&#NNN;" with its Windows-1252 code
// ("<" "&#60;", "è" "&#232;", "€" "&#128;"), and everything else "?".
QString escapeStQMX(const QString& text);

} // namespace corvelane
