/*
 * Reads the warehouse parameters from the host's TabX settings and turns them into the values the
 * steps use. Every number goes through toInteger, which maps unparsable or out-of-range text to 0.
 */
#include "warehouse/WarehouseSettings.h"

#include "frame/Formats.h"
#include "frame/TabX.h"

#include <limits>

namespace corvelane::WarehouseSettings {

// For example, " 42 " gives 42, "abc" gives 0, and 3000000000 is above the int maximum and gives
// 0.
int toInteger(const QString& text) {
    const std::optional<qint64> value = Formats::toInteger(text.trimmed());
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return 0;
    return int(*value);
}

int operatorCode(TTabXForm& context) {
    const int code = toInteger(context.ValoreTabX(QStringLiteral("OpRifFunzEst"), false));
    // A 0 from the parameter, whether missing, not a number or really 0, falls back to the current
    // user's number.
    return code != 0 ? code : context.GetNumUser();
}

int workType(TTabXForm& context) {
    return toInteger(context.ValoreTabX(QStringLiteral("TipoLavCorveLane"), false));
}

QString shipmentNameColumn(int workType) {
    return workType == kReplicaWork ? QStringLiteral("CORVELANE_NAME01REPLICA")
                                    : QStringLiteral("CORVELANE_NAME");
}

QString depositor(TTabXForm& context) {
    return context.ValoreTabX(QStringLiteral("DepositanteDepotrix"), false).trimmed();
}

} // namespace corvelane::WarehouseSettings
