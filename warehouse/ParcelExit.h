#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace corvelane {

namespace fb {
class Statement;
}

// A parcel leaving the warehouse, as pick list creation (with exit) and parcel exit write it:
// the parcel marked out, its "OUT" movement at the order date (one sequence number for the
// run), and the pallet it stood on marked out once nothing entered remains on it.
namespace ParcelExit {

// How the exit sets the parcel's ship date (DATASPEDIZIONE).
enum class ShipDate { Untouched, Given };

// The parcel out. :OGGI, :OP, :CODICECOLLO, and :DATASPEDIZIONE with ShipDate::Given.
QString updateParcelSql(ShipDate shipDate);
// Its "OUT" movement. :DATA, :NSEQUENZA, :DEPOSITANTE, :CODICECOLLO, :ORDINE, :OP.
QString movementSql();

// The pallet exit mark. A pallet that is not NONREMOVIBILE and is not its depositor's single
// pallet (PALLETUNICO) is marked out (USCITO, the last parcel out as ULTIMOCOLLOUSCITO, the
// exit date in DATAENTRATA) when no entered parcel is left on it. The count is read inside the
// run's own transaction, so it sees the parcels the run has already sent out.
class PalletExitMark {
public:
    // :PALLET.
    static QString readSql();
    // :COLLO, :DATA, :OP, :PALLET.
    static QString markSql();

    // Both statements prepared on the run's transaction.
    PalletExitMark(fb::Statement& read, fb::Statement& mark, int operatorCode);

    // True when the pallet was marked.
    bool run(qint64 pallet, qint64 parcel, const std::optional<QDate>& date);

    // A run's parcels, in the order it sends them out, as (pallet, parcel) pairs. The count of
    // a pallet's parcels left only falls during a run, so only its last parcel of the run can
    // leave the mark standing: marking each pallet once, after that parcel, writes what marking
    // after every parcel would, without counting the pallet again for each of its parcels.
    // The result maps each pallet (1 or more) to that last parcel.
    static std::unordered_map<qint64, qint64>
    lastParcels(const std::vector<std::pair<qint64, qint64>>& order);

private:
    fb::Statement& m_read;
    fb::Statement& m_mark;
    int m_operatorCode;
};

} // namespace ParcelExit

} // namespace corvelane
