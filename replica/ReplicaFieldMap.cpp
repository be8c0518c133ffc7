/*
 * Builds the "Mappa campi invio a Replica" text. Each built-in Replica field is paired with the
 * shipment-file field at the same position. The rows are sorted into master and detail by that
 * field's level, and both lists go to fieldMapText for layout.
 */
#include "replica/ReplicaFieldMap.h"

#include "intake/ShipmentFields.h"
#include "replica/ReplicaFieldList.h"

namespace corvelane {

QString ReplicaFieldMap::text() {
    std::vector<ReplicaMapRow> master;
    std::vector<ReplicaMapRow> detail;
    for (const ReplicaField& item : ReplicaFieldList::fields()) {
        const ShipmentField& field = ShipmentFields::at(item.position);
        // The length column is filled only for text fields with a positive limit; the other kinds
        // leave it blank.
        ReplicaMapRow row{QLatin1String(item.alias),
                          QString::fromUtf8(field.label),
                          QString::fromUtf8(field.helpType),
                          field.kind == FieldKind::Text && field.limit > 0 ? QString::number(field.limit)
                                                                           : QString(),
                          QString::fromLatin1(field.table),
                          QString::fromLatin1(field.column)};
        (field.level == FieldLevel::Master ? master : detail).push_back(std::move(row));
    }
    return ReplicaFieldList::fieldMapText(master, detail);
}

} // namespace corvelane
