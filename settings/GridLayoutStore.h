#pragma once

#include <QString>

#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
}

// Whose layout: the grid's project, situation and user.
struct GridLayoutKey {
    int project = 0;
    int situation = 0;
    int user = 0;
};

// The layout of one grid column, as a row of STOASP1 keeps it.
struct GridColumnLayout {
    QString fieldName; // NomeCampo, upper case
    int position = 0;  // 0-based
    int width = 64;    // pixels
    QString caption;
    // 0 unsorted; single-column sort 1 ascending, 2 descending; multi-column sort ±10, ±20,
    // ±30...: the absolute value gives the rank, a negative sign a descending order.
    int sortMark = 0;
    bool visible = true;
    int colour = 0; // 0x00BBGGRR; 0 is the grid's own colour
    QString origin; // "TABLE.COLUMN" the field comes from, upper case; empty for an expression

    bool operator==(const GridColumnLayout&) const = default;
};

// The grid layouts of the main archive (STOASP1): one row per column and per project,
// situation and user.
class GridLayoutStore {
public:
    static constexpr int kFieldNameSize = 63;
    static constexpr int kCaptionSize = 100;
    static constexpr int kOriginSize = 127;

    explicit GridLayoutStore(fb::Attachment& archive) : m_archive(archive) {}

    // The stored rows, by position.
    std::vector<GridColumnLayout> load(const GridLayoutKey& key);
    // Stores the grid's columns, in their order, unless the stored rows say the same in
    // every attribute; then nothing is written. The old rows are replaced in one
    // transaction. True when something was written.
    bool save(const GridLayoutKey& key, const std::vector<GridColumnLayout>& columns);
    // Forgets the grid's layout: the next opening shows the columns as the rows bring them.
    void reset(const GridLayoutKey& key);

    // The per-user parameter DisabilitaMemPosGriglie: "1" keeps the remembered layouts as
    // they are, whatever the user changes afterwards.
    bool layoutMemoryDisabled(int user);

    // The columns as they would be stored: positions in order, names upper case and cut
    // to their column sizes.
    static std::vector<GridColumnLayout> normalised(const std::vector<GridColumnLayout>& columns);

private:
    fb::Attachment& m_archive;
};

} // namespace corvelane
