#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TTabXForm;

// The text editor the user opens the current shipment file with ("Apri editor"). Its path is
// kept per user under EseguibileWordPad.
class ExternalEditor {
public:
    static constexpr const char* kKey = "EseguibileWordPad";

    ExternalEditor(TTabXForm& context, Interaction& ui) : m_context(context), m_ui(ui) {}

    // Asks for the editor when none is stored (or the stored one is gone), then runs it on
    // `fileName` and returns when the editor has been closed.
    void open(const QString& fileName);
    // Forgets the stored editor.
    void reset();

    // Starts `program` with `fileName` as its one argument (none when empty), without a
    // shell, in a process group of its own, and waits until it ends. False when it could
    // not be started.
    static bool runAndWait(const QString& program, const QString& fileName);

private:
    TTabXForm& m_context;
    Interaction& m_ui;
};

} // namespace corvelane
