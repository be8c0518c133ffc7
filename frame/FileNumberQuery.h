#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace corvelane {

namespace fb {
class Transaction;
}

// Which acquired files a section of the consoles may pick.
enum class FileNumberMode {
    All = 0,                    // every live file (cancellation, quick transfer console)
    ProductsNotTransferred = 1, // parcel products not yet sent to the warehouse
    NotQualified = 2,           // exit qualification not yet done
};

struct FileNumberRow {
    QString name; // CORVELANE_NAME, as stored
    QDate date;   // DELIVERY_TO_ZELKOCARGO
};

// The acquired File Numbers of CORVELANE, each with its date, as the file-number picker lists
// them: distinct pairs of the shipment-name column and DELIVERY_TO_ZELKOCARGO, over shipments
// not marked 'ELIMINATA', in name and date order.
class FileNumberQuery {
public:
    static constexpr const char* kDefaultNameColumn = "CORVELANE_NAME";

    // The statement for a mode. The shipment-name column (a caller may name another, such as
    // CORVELANE_NAME01REPLICA) is selected under the alias CORVELANE_NAME.
    static QString sql(FileNumberMode mode, const QString& nameColumn = QLatin1String(kDefaultNameColumn));

    static std::vector<FileNumberRow> list(fb::Transaction& transaction, FileNumberMode mode,
                                           const QString& nameColumn = QLatin1String(kDefaultNameColumn));
};

} // namespace corvelane
